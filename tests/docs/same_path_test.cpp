/*
 * Checks when two path spellings count as the same file, which is what keeps an output from
 * overwriting its source. A fixture builds a small real folder with hard and symbolic links,
 * because the answer depends on what exists on disk and not just on the text of the paths. The
 * refusal error for that situation is checked separately.
 */
#include "internal/docs/same_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace ordavix::docs {
namespace {

namespace fs = std::filesystem;

class SamePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/ordavix-samepath-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    write("a.docx");
    write("b.docx");
    write("A.DOCX");  // a distinct file on this case-sensitive file system
    fs::create_directory(dir_ / "sub");
    fs::create_hard_link(dir_ / "a.docx", dir_ / "hard.docx");
    fs::create_symlink(dir_ / "a.docx", dir_ / "link.docx");
    fs::create_directory_symlink(dir_, dir_ / "linkdir");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // links to it are made.
  void write(const std::string& name) { std::ofstream(dir_ / name) << name; }
  std::string p(const std::string& rel) const { return (dir_ / rel).string(); }

  fs::path dir_;
};

TEST_F(SamePathTest, RecognisesOneFileUnderEverySpelling) {
  struct Case {
    std::string a, b;
    bool same;
  } cases[] = {
      {"a.docx", "a.docx", true},
      {"a.docx", "sub/../a.docx", true},
      {"a.docx", "./sub/.//../a.docx", true},
      {"a.docx", "hard.docx", true},
      {"a.docx", "link.docx", true},
      {"a.docx", "linkdir/a.docx", true},
      {"a.docx", "b.docx", false},
      {"a.docx", "A.DOCX", false},  // two existing files: compared as files
      {"a.docx", "NEW.docx", false},
      {"b.docx", "B.docx", true},          // new output differing only in case
      {"b.docx", "linkdir/B.DOCX", true},  // ...inside a linked folder
      {"b.docx", "sub/b.docx", false},
  };
  // p() makes both sides absolute, so the working directory plays no part here.
  for (const auto& c : cases) EXPECT_EQ(SamePath(p(c.a), p(c.b)), c.same) << c.a << " vs " << c.b;
}

TEST_F(SamePathTest, RelativeAndEmptyPaths) {
  fs::path old = fs::current_path();
  // The working directory belongs to the whole process; it is restored below before TearDown
  // removes this folder.
  fs::current_path(dir_);
  EXPECT_TRUE(SamePath("a.docx", p("a.docx")));
  EXPECT_TRUE(SamePath("sub/../a.docx", "./a.docx"));
  fs::current_path(old);
  EXPECT_FALSE(SamePath("", p("a.docx")));
  EXPECT_FALSE(SamePath(p("a.docx"), ""));
}

TEST(SamePathError, IsTheFixedRefusal) {
  // Wrapping adds the "redact: " prefix to the message but must leave the error recognisable by
  // its kind.
  Error e = Error::Wrap("redact", ErrOverwritesSource);
  EXPECT_EQ(e.message(),
            "redact: output would overwrite the original file: choose a different name or folder");
  EXPECT_TRUE(e.Is(kOverwritesSource));
}

}  // namespace
}  // namespace ordavix::docs
