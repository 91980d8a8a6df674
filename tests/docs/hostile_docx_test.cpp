// Hostile DOCX packages (huge tokens, entries sharing one stream, sizes that
// lie), writers' destinations of every special kind, and failing or
// interrupted writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <utility>

#include "internal/base/temp_output.h"
#include "internal/docs/document_xml.h"
#include "internal/docs/docx_restore.h"
#include "internal/docs/docx_rewrite.h"
#include "internal/docs/docx_text.h"
#include "internal/docs/docx_underline.h"
#include "internal/docs/docx_writer.h"
#include "internal/docs/pdf_writer.h"
#include "tests/docs/zip_builder.h"

namespace ordavix::docs {
namespace {

using testing::ErrorOf;
using testing::FixturePath;
using testing::TempDir;

// Holds the word "Anna", the term that the underline use searches for.
const std::string kBody =
    "<w:document xmlns:w=\"w\"><w:body><w:p><w:r><w:t>Hello Anna</w:t></w:r></w:p></w:body></w:document>";

void writeFileBytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

TEST(HostileDocx, HugeTokensAreParsedInLinearTime) {
  // An attribute and a tag name of 8 MiB, read 64 KiB at a time: expat is
  // handed every byte less than twice, where feeding it fixed buffers would
  // rescan the token with every one (some 500 MB here).
  const std::size_t size = 8 << 20;
  // Each part hides a short text behind one huge token, once an attribute value and once an
  // element name, so the parser must get past the token to return "Hello".
  const std::string parts[] = {
      "<w:p w:rsidR=\"" + std::string(size, 'a') + "\"><w:t>Hello</w:t></w:p>",
      "<w:p><w:" + std::string(size, 'x') + "/><w:t>Hello</w:t></w:p>",
  };
  for (const std::string& part : parts) {
    std::size_t at = 0;
    XmlFeedStats stats;
    std::string text = parseDocumentXML(
        [&](char* buf, std::size_t n) {
          // Hands over at most 64 KiB, and never more than the parser asks for or the part has
          // left. At the end the minimum is 0, which tells the parser that the input is over.
          n = std::min({n, std::size_t{65536}, part.size() - at});
          std::memcpy(buf, part.data() + at, n);
          at += n;
          return n;
        },
        &stats);
    EXPECT_EQ(text, "Hello\n");
    // The limit is about 16 MiB for a token of 8 MiB. Rescanning from the token's start at each of
    // the 128 reads would add up to 64 KiB times (1 + 2 + ... + 128), or about 516 MiB.
    EXPECT_LT(stats.Rescanned, 2 * part.size());
  }
}

// A zip archive written byte by byte: stored entries, and directory records
// that may point at another entry's data or declare other sizes.
class RawZip {
 public:
  // Adds an entry; returns its record's index.
  std::size_t add(const std::string& name, const std::string& data, std::uint32_t declared) {
    // The checksum and the stored size always describe the real data. Only the declared size can
    // be false, so a refusal can't come from a bad CRC.
    std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    // The offset is the length of out_ before the local header is appended, so the record has to
    // be made first.
    records_.push_back({name, static_cast<std::uint32_t>(out_.size()), crc,
                        static_cast<std::uint32_t>(data.size()), declared});
    header(0x04034B50, records_.back(), false);
    out_ += name + data;
    return records_.size() - 1;
  }
  // Another record for the data of record `of` (names of equal length).
  void point(const std::string& name, std::size_t of) {
    // A copy keeps the offset, CRC and sizes of the first record, and it stays valid when
    // push_back moves the vector. The local header still carries the old name, hence the need for
    // equal lengths.
    Record r = records_[of];
    r.name = name;
    records_.push_back(r);
  }
  void write(const std::string& path) {
    // Emptying out_ lets header() build the directory on its own, so that its size can be measured
    // before both halves are joined. The length of the local part is the directory's offset. Call
    // write once, after the last add or point, since out_ then keeps the finished archive.
    std::string locals = std::exchange(out_, "");
    std::size_t start = locals.size();
    for (const auto& r : records_) header(0x02014B50, r, true);
    std::string dir = std::exchange(out_, locals);
    out_ += dir;
    // The end record: signature, disk numbers, the entry count twice (this disk and total), the
    // directory's size and offset, and an empty comment.
    le(0x06054B50, 4);
    le(0, 4);
    le(records_.size(), 2);
    le(records_.size(), 2);
    le(dir.size(), 4);
    le(start, 4);
    le(0, 2);
    writeFileBytes(path, out_);
  }

 private:
  // Here size is the number of bytes stored and declared is the uncompressed size the record
  // claims. Entries are stored, not deflated, so the two agree in an honest record.
  struct Record {
    std::string name;
    std::uint32_t offset, crc, size, declared;
  };
  // Writes the low byte first, as zip requires: 0x04034B50 in 4 bytes becomes 50 4B 03 04, which
  // starts with "PK".
  void le(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out_ += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  // Local and central headers share these middle fields. A central one has an extra version field
  // in front and more fields behind, 46 bytes against 30. It also appends the name itself, whereas
  // add() writes a local entry's name together with its data.
  void header(std::uint32_t sig, const Record& r, bool central) {
    le(sig, 4);
    if (central) le(20, 2);
    le(20, 2);
    le(0, 2);  // flags
    le(0, 2);  // stored
    le(0, 4);  // time, date
    le(r.crc, 4);
    le(r.size, 4);
    le(r.declared, 4);
    le(r.name.size(), 2);
    le(0, 2);
    if (!central) return;
    le(0, 2);  // comment
    le(0, 4);  // disk, internal attributes
    le(0, 4);  // external attributes
    le(r.offset, 4);
    out_ += r.name;
  }
  std::string out_;
  std::vector<Record> records_;
};

// Every reader and copier of a package, with its message for `path`.
struct PackageUse {
  const char* name;
  std::function<void(const std::string& src, const std::string& dst)> run;
};
// The names serve as keys: the tests look up or build the expected error prefix from them. Extract
// and underline ignore dst; the first only reads, and the second works on src itself.
const PackageUse kUses[] = {
    {"extract", [](const std::string& src, const std::string&) { extractDOCX(src); }},
    {"redact", [](const std::string& src,
                  const std::string& dst) { RedactDOCXWithReplacement(src, dst, {}, nullptr); }},
    {"depseudonymize",
     [](const std::string& src, const std::string& dst) {
       DepseudonymizeDOCX(src, dst, {{"x", "y"}});
     }},
    {"underline", [](const std::string& src,
                     const std::string&) { UnderlineTermsInDOCX(src, std::vector<std::string>{"Anna"}); }},
};

// All sizes and checksums are true here, so the shared data range is the only ground for refusal.
// The message names the later record first and then the one whose data it overlaps.
TEST(HostileDocx, EntriesSharingDataAreRefused) {
  TempDir dir;
  std::string path = dir.file("shared.docx");
  RawZip zip;
  zip.add("word/document.xml", kBody, static_cast<std::uint32_t>(kBody.size()));
  std::size_t first = zip.add("word/media/a.png", std::string(1000, 'x'), 1000);
  zip.point("word/media/b.png", first);
  zip.write(path);
  const std::string cause = "zip: entry \"word/media/b.png\" overlaps the data of entry \"word/media/a.png\"";
  const std::map<std::string, std::string> prefix = {{"extract", "docx open: "},
                                                     {"redact", "redact: open src: "},
                                                     {"depseudonymize", "depseudonymize: open src: "},
                                                     {"underline", "underline: open: "}};
  for (const auto& use : kUses) {
    // at() throws for a use without a prefix, so a new row in kUses needs one here as well.
    EXPECT_EQ(ErrorOf([&] { use.run(path, dir.file("out.docx")); }), prefix.at(use.name) + cause) << use.name;
  }
  // No destination and no temporary file may be left after a refusal.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"shared.docx"});
}

TEST(HostileDocx, CopiesHoldEntriesToTheirDeclaredSize) {
  struct Case {
    const char* name;
    std::uint32_t declared;
    std::string cause;
  };
  // The blob holds 10 bytes. Against a declared 3 the copy runs over, and against a declared 20
  // the data ends early, so each direction has its own message.
  const Case cases[] = {
      {"more than declared", 3, "docx: entry word/media/blob.bin inflates past its declared size"},
      {"less than declared", 20, "zip: truncated entry \"word/media/blob.bin\""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string path = dir.file("lying.docx");
    RawZip zip;
    // The body is honest, so each use gets as far as the blob before it fails.
    zip.add("word/document.xml", kBody, static_cast<std::uint32_t>(kBody.size()));
    zip.add("word/media/blob.bin", std::string(10, 'x'), c.declared);
    zip.write(path);
    for (const auto& use : kUses) {
      if (std::string(use.name) == "extract") continue;  // the blob is no text part
      // The underliner returns an entry's error as it is.
      std::string step =
          std::string(use.name) == "underline" ? "" : std::string(use.name) + ": word/media/blob.bin: ";
      EXPECT_EQ(ErrorOf([&] { use.run(path, dir.file("out.docx")); }), step + c.cause) << c.name << use.name;
      EXPECT_EQ(dir.entries(), std::vector<std::string>{"lying.docx"}) << c.name << use.name;
    }
  }
  // A body shorter than it declares is cut short for the reader too.
  TempDir dir;
  std::string path = dir.file("short.docx");
  RawZip zip;
  zip.add("word/document.xml", kBody, static_cast<std::uint32_t>(kBody.size() + 5));
  zip.write(path);
  EXPECT_EQ(ErrorOf([&] { extractDOCX(path); }), "docx xml: zip: truncated entry \"word/document.xml\"");
}

// Every writer, given its destination.
struct Writer {
  const char* name;
  std::function<void(const std::string& dst)> write;
};
// A name with a colon is also the prefix that this writer puts before its destination errors; the
// other two report them bare. The test below tells them apart by that colon.
const Writer kWriters[] = {
    {"pdf", [](const std::string& dst) { WriteRedactedPDF(dst, "Hello"); }},
    {"docx", [](const std::string& dst) { WriteTranslatedDOCX(dst, "Hello"); }},
    {"redact: ",
     [](const std::string& dst) {
       RedactDOCXWithReplacement(FixturePath("lo-letter.docx"), dst, {}, nullptr);
     }},
    {"depseudonymize: ",
     [](const std::string& dst) {
       DepseudonymizeDOCX(FixturePath("lo-letter.docx"), dst, {{"[[PII_PERSON_001]]", "A"}});
     }},
};

TEST(Destinations, EverySpecialKindIsRefusedBeforeWriting) {
  for (const auto& w : kWriters) {
    TempDir dir;
    std::string target = dir.file("target.txt");
    // The content is compared at the end: a writer that followed the link would have replaced or
    // emptied this file.
    writeFileBytes(target, "keep");
    std::filesystem::create_directory(dir.file("folder"));
    std::filesystem::create_symlink(target, dir.file("link"));
    // Opening a FIFO for writing normally blocks until a reader appears, so a writer that skipped
    // the check would hang here rather than fail an expectation.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    const std::pair<std::string, const char*> cases[] = {{dir.file("folder"), "a directory"},
                                                         {dir.file("link"), "a symbolic link"},
                                                         {dir.file("fifo"), "a FIFO"},
                                                         {"/dev/null", "a device"}};
    std::string step = std::string(w.name).find(':') != std::string::npos ? w.name : "";
    for (const auto& [dst, kind] : cases) {
      EXPECT_EQ(ErrorOf([&] { w.write(dst); }),
                step + "destination " + dst + " is " + kind + ", not a regular file")
          << w.name;
    }
    // Just the four prepared names, so neither an output nor a temporary file was added by the
    // attempts.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"fifo", "folder", "link", "target.txt"})) << w.name;
    EXPECT_EQ(testing::ReadFileBytes(target), "keep") << w.name;
  }
  // The underliner rewrites its file in place: a link to a package is refused too.
  TempDir dir;
  // Works on a copy, because the underliner would change the shared fixture if the refusal did not
  // hold.
  std::filesystem::copy_file(FixturePath("lo-letter.docx"), dir.file("a.docx"));
  std::filesystem::create_symlink(dir.file("a.docx"), dir.file("link.docx"));
  EXPECT_EQ(ErrorOf([&] { UnderlineTermsInDOCX(dir.file("link.docx"), {"Anna"}); }),
            "underline: destination " + dir.file("link.docx") + " is a symbolic link, not a regular file");
}

// Runs fn in a child process; returns its wait status and what it wrote to
// the pipe (an error message).
std::pair<int, std::string> inChild(const std::function<std::string()>& fn) {
  int fds[2];
  if (pipe(fds) != 0) return {-1, ""};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string msg = fn();
    ssize_t ignored = ::write(fds[1], msg.data(), msg.size());
    (void)ignored;
    // Leaves without running exit handlers or flushing stdio buffers copied from the parent, and
    // keeps the child from going on with the remaining tests.
    _exit(0);
  }
  // The parent has to drop its own write end, or read() would never see the end of the pipe and
  // the loop below would hang.
  close(fds[1]);
  std::string msg;
  char buf[4096];
  // Drains the pipe before waiting: a child blocked on a full pipe could not exit, and waitpid
  // would then never return.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) msg.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {status, msg};
}

TEST(Destinations, AWriteThatFailsLeavesNothingAndSaysWhy) {
  // A file-size limit makes every write past 4 KiB fail with EFBIG.
  const std::pair<const char*, std::function<void(const std::string&)>> writers[] = {
      {"write pdf: write ", [](const std::string& dst) { WriteRedactedPDF(dst, std::string(200000, 'x')); }},
      {"redact: ",
       [](const std::string& dst) {
         RedactDOCXWithReplacement(FixturePath("lo-letter.docx"), dst, {}, nullptr);
       }},
  };
  for (const auto& [start, write] : writers) {
    TempDir dir;
    std::string dst = dir.file("out");
    auto [status, msg] = inChild([&, &write = write] {
      // By default this signal kills the process at the limit. Ignored, it lets the write return
      // EFBIG, so the writer's own error path runs.
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit {
        4096, 4096
      };
      setrlimit(RLIMIT_FSIZE, &limit);
      return ErrorOf([&] { write(dst); });
    });
    EXPECT_TRUE(WIFEXITED(status));
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(msg.rfind(start, 0), 0u) << msg;
    EXPECT_NE(msg.find("file too large"), std::string::npos) << msg;

    // Neither a partial destination nor the temporary file may survive the failure.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << msg;
  }
}

TEST(Destinations, ASignalDuringAWriteRemovesTheTemporaryFile) {
  for (int sig : {SIGTERM, SIGINT}) {
    TempDir dir;
    auto [status, msg] = inChild([&] {
      // The folder must be empty afterwards even though the signal ends the process inside
      // raise(), where the destructor of out does not run. The cleanup therefore has to happen on
      // the signal's own path.
      TempOutput out(dir.file("out.pdf"), ".ordavix-pdf-");
      out.write("%PDF-", "write pdf");
      raise(sig);  // as if the user stopped the program now
      return std::string("still running");
    });
    // The child must still die from the signal itself, not exit with a code, so that its parent
    // sees why it ended. If raise() returned, msg would say "still running".
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << msg;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << sig;
  }
}

}  // namespace
}  // namespace ordavix::docs
