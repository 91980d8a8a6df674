#include "internal/base/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "internal/base/error.h"
#include "internal/base/temp_output.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_dir.h"

namespace ordavix {
namespace {

using testing::ErrorOf;
using testing::TempDir;

TEST(FolderOf, IsWhatComesBeforeTheLastComponent) {
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"/home/a/out.pdf", "/home/a"},
      {"out.pdf", "."},
      {"", "."},
      {"/out.pdf", "/"},
      {"//out.pdf", "/"},
      {"/", "/"},
      {"a//b", "a"},
      {"a/b/", "a/b"},
      {"./b", "."},
      {"../x/y.docx", "../x"},
  };
  for (const auto& c : cases) EXPECT_EQ(folderOf(c.path), c.folder) << c.path;
}

// Sets or clears an environment variable for one test, restoring it after.
class EnvValue {
 public:
  EnvValue(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvValue() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(HomeDir, TakesHomeThenUserProfile) {
  const struct {
    const char* home;
    const char* profile;
    const char* want;  // nullptr: the "does not exist" error
  } cases[] = {
      {"/home/a", "/profiles/a", "/home/a"},
      {"", "/profiles/a", "/profiles/a"},
      {nullptr, "/profiles/a", "/profiles/a"},
      {"", "", nullptr},
      {nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    EnvValue home("HOME", c.home), profile("USERPROFILE", c.profile);
    if (c.want) {
      EXPECT_EQ(homeDir(), c.want);
    } else {
      try {
        homeDir();
        ADD_FAILURE() << "no error without a home folder";
      } catch (const Error& e) {
        EXPECT_EQ(e.message(), "home directory: does not exist");
        EXPECT_TRUE(e.Is(kNotExist));
      }
    }
  }
}

mode_t modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(MakeFolders, MakesMissingParentsWithTheModeAndKeepsExistingOnes) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  makeFolders(dir.file("a/b/c"), 0700);
  EXPECT_EQ(modeOf(dir.file("a")), 0700u);
  EXPECT_EQ(modeOf(dir.file("a/b/c")), 0700u);
  EXPECT_EQ(modeOf(dir.path()), 0755u);
  makeFolders(dir.file("a/b/c"), 0755);  // already there: nothing changes
  EXPECT_EQ(modeOf(dir.file("a/b/c")), 0700u);
}

TEST(MakeFolders, RefusesAFileInTheWay) {
  TempDir dir;
  std::ofstream(dir.file("plain")) << "x";
  EXPECT_EQ(ErrorOf([&] { makeFolders(dir.file("plain"), 0700); }),
            "mkdir " + dir.file("plain") + ": not a directory");
  EXPECT_EQ(ErrorOf([&] { makeFolders(dir.file("plain/sub"), 0700); }),
            "mkdir " + dir.file("plain/sub") + ": not a directory");
}

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(WriteFileReplacing, ReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string path = dir.file("list.json");
  writeFileReplacing(path, "a much longer first version", ".ordavix-test-");
  writeFileReplacing(path, "short", ".ordavix-test-");
  EXPECT_EQ(contentOf(path), "short");
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"list.json"});
}

TEST(WriteFileReplacing, FailsWithoutTouchingAFolderInTheWay) {
  TempDir dir;
  makeFolders(dir.file("taken"), 0700);
  EXPECT_EQ(ErrorOf([&] { writeFileReplacing(dir.file("taken"), "x", ".ordavix-test-"); }),
            "destination " + dir.file("taken") + " is a directory, not a regular file");
  EXPECT_EQ(ErrorOf([&] {
              writeFileReplacing(dir.file("missing/x.json"), "x", ".ordavix-test-");
            }).rfind("create temp: open " + dir.file("missing/.ordavix-test-"), 0),
            0u);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"taken"});
}

TEST(ErrnoText, StartsInLowerCase) {
  EXPECT_EQ(errnoText(EACCES), "permission denied");
  EXPECT_EQ(errnoText(ENOENT), "no such file or directory");
}

}  // namespace
}  // namespace ordavix
