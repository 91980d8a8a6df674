// The remembered output folders: order, cap, duplicates, corruption, modes.
#include "app/output_dirs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "internal/base/error.h"
#include "tests/support/temp_dir.h"

namespace ordavix::app {
namespace {

// Points HOME at a temporary folder, because the code under test finds its file through that
// variable. The tests thus read and write below home_ and not in the user's list.
class OutputDirsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("HOME");
    // Copied at once, since setenv may invalidate the pointer that getenv returned.
    oldHome_ = old ? old : "";
    setenv("HOME", home_.path().c_str(), 1);
  }
  // Needed too after the test that unsets HOME.
  void TearDown() override { setenv("HOME", oldHome_.c_str(), 1); }

  std::string file() const { return home_.path() + "/.ordavix/output-dirs.json"; }
  std::string text() const {
    std::ifstream in(file());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // An ofstream creates the file but no folder, so .ordavix must exist before this is called.
  void writeText(const std::string& s) const {
    std::ofstream out(file());
    out << s;
  }

  testing::TempDir home_;
  std::string oldHome_;
};

TEST_F(OutputDirsTest, MostRecentFirstWithoutDuplicates) {
  // Leaves 5, 4, 3, 2, 1, newest first.
  for (const char* d : {"/o/1", "/o/2", "/o/3", "/o/4", "/o/5"}) recordOutputDir(d);
  recordOutputDir("/o/2");  // the fourth entry moves to the front
  EXPECT_EQ(loadOutputDirs(), (std::vector<std::string>{"/o/2", "/o/5", "/o/4", "/o/3", "/o/1"}));
  EXPECT_EQ(text(), R"(["/o/2","/o/5","/o/4","/o/3","/o/1"])");  // compact
}

TEST_F(OutputDirsTest, The65thFolderDropsTheOldest) {
  // The cap is 64: record 65 pushes out /o/1, which leaves /o/65 in front and /o/2 at the end.
  for (int i = 1; i <= 65; ++i) recordOutputDir("/o/" + std::to_string(i));
  const auto dirs = loadOutputDirs();
  ASSERT_EQ(dirs.size(), 64u);
  EXPECT_EQ(dirs.front(), "/o/65");
  EXPECT_EQ(dirs.back(), "/o/2");
}

TEST_F(OutputDirsTest, FoldersAreMadeAbsoluteAndFilesGiveTheirFolder) {
  // The ".." is resolved and the file name dropped, giving /home/a/final. The two empty calls
  // below must add nothing, so two entries remain.
  recordOutputFileDir("/home/a/out/../final/Brief-anonymized.docx");
  recordOutputDir("/x/y/");
  recordOutputFileDir("");
  recordOutputDir("");
  EXPECT_EQ(loadOutputDirs(), (std::vector<std::string>{"/x/y", "/home/a/final"}));
  // A bare file name has no folder part and counts as lying in the current folder.
  recordOutputFileDir("relative.docx");
  EXPECT_EQ(loadOutputDirs().front(), std::filesystem::current_path().string());
}

TEST_F(OutputDirsTest, ACorruptFileReadsEmptyAndIsReplaced) {
  // In turn: no JSON, an object instead of an array, an array with a number in it, and an empty
  // file. The third shows that one wrong element discards the whole list, "/ok" included.
  for (const char* corrupt : {"not json", "{\"a\":1}", "[\"/ok\", 2]", ""}) {
    SCOPED_TRACE(corrupt);
    (void)outputDirsPath();
    writeText(corrupt);
    EXPECT_TRUE(loadOutputDirs().empty());
    recordOutputDir("/new");
    EXPECT_EQ(loadOutputDirs(), std::vector<std::string>{"/new"});
  }
}

TEST_F(OutputDirsTest, FileIsPrivateAndFolderIsMadeOnReading) {
  // The file does not exist yet; this read alone has to create the folder checked next.
  EXPECT_TRUE(loadOutputDirs().empty());
  struct stat dir {};
  ASSERT_EQ(stat((home_.path() + "/.ordavix").c_str(), &dir), 0);
  // The mask strips the file type bits from st_mode.
  EXPECT_EQ(dir.st_mode & 0777, 0700u);
  recordOutputDir("/o");
  struct stat f {};
  ASSERT_EQ(stat(file().c_str(), &f), 0);
  EXPECT_EQ(f.st_mode & 0777, 0600u);
}

TEST_F(OutputDirsTest, ConcurrentRecordsLoseNoFolder) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      // The 8 threads record 5 different folders each, 40 in all. That is below the cap of 64, so
      // a smaller result means that one write overwrote another.
      for (int i = 0; i < 5; ++i) recordOutputDir("/t" + std::to_string(t) + "/" + std::to_string(i));
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(loadOutputDirs().size(), 40u);
}

TEST_F(OutputDirsTest, NoHomeFolderRecordsNothing) {
  unsetenv("HOME");
  EXPECT_THROW(outputDirsPath(), Error);
  // Unlike outputDirsPath, recording and loading must not throw without a home folder: an
  // exception here would fail the test.
  recordOutputDir("/o");
  EXPECT_TRUE(loadOutputDirs().empty());
}

}  // namespace
}  // namespace ordavix::app
