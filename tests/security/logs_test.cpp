/*
 * Checks the audit log, which holds one JSON object a line, and the error log, which holds plain
 * text lines with paths shortened. Both live in the .ordavix folder under the home folder, so
 * nearly every test starts with a HomeSandbox before it logs anything. The tests fix the line
 * format, the file modes, the behaviour when logging can't work, and that lines from parallel
 * threads stay whole.
 */
#include "internal/security/logs.h"

#include <gtest/gtest.h>
#include <re2/re2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "internal/base/error.h"
#include "sandbox.h"

namespace ordavix::security {
namespace {

using testing::HomeSandbox;
using testing::ReadAll;
using testing::ReadLines;

// Whole seconds only, with either Z or a numeric offset. A fraction of a second wouldn't match.
const RE2 kRfc3339(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d))");

// Byte order puts capitals first, so "Zeta" precedes "category", and event and ts are sorted in
// among the caller's fields.
TEST(AuditLog, WritesOneCompactLineWithEventTimeAndFieldsInByteOrder) {
  HomeSandbox home;
  Audit("net.request", {{"url", "https://a.example/x"}, {"method", "GET"}, {"category", "c"}, {"Zeta", "z"}});
  auto lines = ReadLines(home.auditLog());
  ASSERT_EQ(lines.size(), 1u);
  auto record = nlohmann::json::parse(lines[0]);
  // The time can't be known beforehand, so it is read from the record, checked for its form and
  // then built into the expected line.
  std::string ts = record["ts"];
  EXPECT_TRUE(RE2::FullMatch(ts, kRfc3339)) << ts;
  EXPECT_EQ(lines[0], R"({"Zeta":"z","category":"c","event":"net.request","method":"GET","ts":")" + ts +
                          R"(","url":"https://a.example/x"})");
  EXPECT_EQ(ReadAll(home.auditLog()).back(), '\n');
}

// The caller passes its own event and ts, and both must lose. The size of 3 shows that they aren't
// kept under other names either.
TEST(AuditLog, CallerFieldsCannotOverrideEventOrTime) {
  HomeSandbox home;
  Audit("net.blocked", {{"event", "forged"}, {"ts", "1999-01-01T00:00:00Z"}, {"reason", "host"}});
  auto record = nlohmann::json::parse(ReadLines(home.auditLog()).at(0));
  EXPECT_EQ(record["event"], "net.blocked");
  EXPECT_NE(record["ts"], "1999-01-01T00:00:00Z");
  EXPECT_EQ(record["reason"], "host");
  EXPECT_EQ(record.size(), 3u);
}

TEST(AuditLog, EscapesHtmlCharactersLineSeparatorsAndInvalidUtf8) {
  HomeSandbox home;
  Audit("e", {{"url", "https://h/?a=1&b=<2>"},
              {"text", "x\xE2\x80\xA8y\xE2\x80\xA9z"},
              {"bad",
               "a\xFF"
               "b"},
              {"quote", "say \"hi\"\n"}});
  // The raw line is searched, because parsing would undo the escapes that are being checked.
  std::string line = ReadLines(home.auditLog()).at(0);
  EXPECT_NE(line.find(R"("url":"https://h/?a=1\u0026b=\u003c2\u003e")"), std::string::npos) << line;
  EXPECT_NE(line.find(R"("text":"x\u2028y\u2029z")"), std::string::npos) << line;
  // The single invalid byte 0xFF becomes U+FFFD, written as its three UTF-8 bytes. The literals
  // are split before "b" because a hex escape would otherwise take the b as another digit.
  EXPECT_NE(line.find("\"bad\":\"a\xEF\xBF\xBD"
                      "b\""),
            std::string::npos)
      << line;
  EXPECT_NE(line.find(R"("quote":"say \"hi\"\n")"), std::string::npos) << line;
  auto record = nlohmann::json::parse(line);
  // The escapes change only the written form: a JSON reader gets the original address back.
  EXPECT_EQ(record["url"], "https://h/?a=1&b=<2>");
}

TEST(Logs, FilesAre0600InA0700Folder) {
  HomeSandbox home;
  mode_t old = ::umask(0);  // the modes must not depend on a lenient umask
  Audit("e", {});
  ordavix::Error err("boom");
  LogError("detect", "detection failed", &err);
  ::umask(old);
  // Only the permission bits are compared, as st_mode also holds the file type.
  struct stat st {};
  ASSERT_EQ(::stat((home.dir() + "/.ordavix").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(home.auditLog().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(home.errorLog().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Logs, AppendsToExistingFile) {
  HomeSandbox home;
  Audit("first", {});
  Audit("second", {});
  auto lines = ReadLines(home.auditLog());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(lines[0])["event"], "first");
  EXPECT_EQ(nlohmann::json::parse(lines[1])["event"], "second");
}

// The line consists of the time, the component in brackets, the message and the error, and only
// the last two have paths cut. A Windows path must be shortened on any platform.
TEST(ErrorLog, CutsPathsToTheirLastComponentAfterTheComponent) {
  HomeSandbox home;
  ordavix::Error err = ordavix::Error::Wrap("open C:\\Users\\Anna\\Letters\\report.pdf", "permission denied");
  LogError("extract", "docs.ExtractText failed", &err);
  auto lines = ReadLines(home.errorLog());
  ASSERT_EQ(lines.size(), 1u);
  const std::string& line = lines[0];
  // The time contains no space, so the first one ends it.
  auto space = line.find(' ');
  ASSERT_NE(space, std::string::npos);
  EXPECT_TRUE(RE2::FullMatch(line.substr(0, space), kRfc3339)) << line;
  EXPECT_EQ(line.substr(space), " [extract] docs.ExtractText failed: open report.pdf: permission denied");
}

// Only the message and the error are shortened: "/srv/a/b" becomes "b", while the component keeps
// its slashes.
TEST(ErrorLog, ComponentIsNotRedacted) {
  HomeSandbox home;
  ordavix::Error err("read /home/anna/x.docx: gone");
  LogError("/opt/app/part", "load /srv/a/b failed", &err);
  std::string line = ReadLines(home.errorLog()).at(0);
  EXPECT_NE(line.find(" [/opt/app/part] load b failed: read x.docx: gone"), std::string::npos) << line;
}

// A null error means there is nothing to report, so not even the folder may be created.
TEST(ErrorLog, AbsentErrorWritesNothing) {
  HomeSandbox home;
  LogError("detect", "detection failed", nullptr);
  EXPECT_FALSE(std::filesystem::exists(home.errorLog()));
  EXPECT_FALSE(std::filesystem::exists(home.dir() + "/.ordavix"));
}

// A run starts at a slash or a drive root and may go on over spaces, and everything up to its last
// separator is dropped. In "see and/or /tmp/a.txt" it starts at the slash in "and/or", so "/or
// /tmp/" goes and "anda.txt" remains.
TEST(RedactPaths, CutsAbsolutePathsToTheirLastComponent) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"open /home/anna/x.docx: no such file", "open x.docx: no such file"},
      {"C:\\Users\\Anna\\Letters\\report.pdf", "report.pdf"},
      {"C:/Users/Anna/report.pdf", "report.pdf"},
      {"mixed C:\\Users/anna\\deep/a.txt end", "mixed a.txt end"},  // the run goes on over spaces
      {"/tmp", "/tmp"},                                             // one component: no match
      {"C:\\report.pdf", "C:\\report.pdf"},                         // a drive root with one name
      {"/home/anna/", "/home/anna/"},                               // ends in a separator: kept whole
      {"see and/or /tmp/a.txt", "see anda.txt"},                    // one run from the first slash
      {"and/or", "and/or"},                                         // no further separator
      {"a \"/srv/data/f.json\" b", "a \"f.json\" b"},               // quotes end the run
      {"'/a/b' and '/c/d'", "'b' and 'd'"},
      {"<p>/x/y</p>", "<p>y</p>"},
      {"/a/b:/c/d", "b:d"},  // a colon ends a match
      {"line /a/b\nnext /c/d", "line b\nnext d"},
      {"no paths here", "no paths here"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RedactPaths(c.in), c.want) << c.in;
}

TEST(Logs, WithoutHomeWriteUnderWorkingDirectory) {
  HomeSandbox home;  // restores HOME afterwards
  ::unsetenv("HOME");
  ::unsetenv("USERPROFILE");
  // The log paths are relative without a home folder, so the test moves to an empty folder to keep
  // the logs out of the directory it was started from.
  std::string work = testing::MakeTempDir();
  auto before = std::filesystem::current_path();
  std::filesystem::current_path(work);
  EXPECT_EQ(auditPath(), ".ordavix/audit.log");
  EXPECT_EQ(ErrorsLogPath(), ".ordavix/errors.log");
  Audit("e", {});
  ordavix::Error err("boom");
  LogError("c", "m", &err);
  // The working directory belongs to the whole process and is put back before the files are
  // checked, which works because work is used as a prefix to their paths.
  std::filesystem::current_path(before);
  EXPECT_EQ(ReadLines(work + "/.ordavix/audit.log").size(), 1u);
  EXPECT_EQ(ReadLines(work + "/.ordavix/errors.log").size(), 1u);
}

TEST(Logs, PathsFollowTheHomeFolder) {
  HomeSandbox home;
  EXPECT_EQ(auditPath(), home.dir() + "/.ordavix/audit.log");
  EXPECT_EQ(ErrorsLogPath(), home.dir() + "/.ordavix/errors.log");
  EXPECT_EQ(errorsPath(), ErrorsLogPath());
}

TEST(Logs, UnwritableFolderIsSwallowed) {
  HomeSandbox home;
  // A file where the folder should be: creating the folder fails.
  { std::ofstream(home.dir() + "/.ordavix") << "x"; }
  // Neither call may throw or replace the file that blocks the folder. Logging is given up quietly
  // so that the caller's work goes on.
  Audit("e", {});
  ordavix::Error err("boom");
  LogError("c", "m", &err);
  EXPECT_EQ(ReadAll(home.dir() + "/.ordavix"), "x");
}

TEST(Rfc3339, UsesLocalOffsetAndZForUtc) {
  struct Case {
    const char* tz;
    const char* suffix;  // a regular expression for the zone part
  };
  // POSIX zone strings count hours west of UTC, so the signs are reversed: "XST-5:30" lies east
  // and prints +05:30, and "YST3" prints -03:00.
  const Case cases[] = {{"UTC0", "Z"}, {"XST-5:30", R"(\+05:30)"}, {"YST3", "-03:00"}};
  const char* saved = std::getenv("TZ");
  // Copied because the setenv calls below may invalidate the pointer that getenv returned.
  std::string savedTz = saved ? saved : "";
  for (const Case& c : cases) {
    ::setenv("TZ", c.tz, 1);
    ::tzset();
    std::string ts = rfc3339Now();
    EXPECT_TRUE(RE2::FullMatch(ts, std::string(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)") + c.suffix))
        << c.tz << " " << ts;
  }
  // An unset TZ is removed again and not set to an empty string, which would mean something else
  // to the C library.
  if (saved)
    ::setenv("TZ", savedTz.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

// Several threads logging at once: every line arrives whole.
TEST(ConcurrencyLogs, ParallelLogErrorAndAuditLinesStayIntact) {
  HomeSandbox home;
  constexpr int kThreads = 8;
  constexpr int kLines = 150;
  const std::string filler(3000, 'x');  // long lines make torn writes visible
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, since t changes while the threads run. The filler is
    // captured by reference and lives until after the join.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) {
        ordavix::Error err("t" + std::to_string(t) + " i" + std::to_string(i) + " " + filler + " /a/b/c.txt");
        LogError("detect", "detection failed", &err);
        Audit("net.request", {{"url", "t" + std::to_string(t)}, {"pad", filler}});
      }
    });
  }
  for (auto& th : threads) th.join();

  std::map<std::string, int> perThread;
  auto lines = ReadLines(home.errorLog());
  // 8 threads with 150 lines each make 1200, so a lost or split line already shows in the count.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  // The path at the end of each error is logged as "c.txt", so the pattern also confirms that
  // shortening works under load. The first group gives the thread, the second the filler.
  const RE2 shape(R"(\S+ \[detect\] detection failed: (t\d+) i\d+ (x+) c\.txt)");
  for (const auto& line : lines) {
    std::string who, xs;
    ASSERT_TRUE(RE2::FullMatch(line, shape, &who, &xs)) << line.substr(0, 120);
    // A line can fit the pattern and still have lost part of its filler, so the full 3000
    // characters are compared.
    EXPECT_EQ(xs, filler);
    ++perThread[who];
  }
  // With the total fixed above, 150 lines for every thread seen means that none was lost or
  // credited to another.
  for (const auto& [who, n] : perThread) EXPECT_EQ(n, kLines) << who;
  auto audit = ReadLines(home.auditLog());
  ASSERT_EQ(audit.size(), static_cast<std::size_t>(kThreads * kLines));
  for (const auto& line : audit) {
    auto record = nlohmann::json::parse(line);  // throws on a torn line
    EXPECT_EQ(record["pad"], filler);
  }
}

}  // namespace
}  // namespace ordavix::security
