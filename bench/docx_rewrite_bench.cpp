// Saving a redacted DOCX against unpacking and re-packing it.
//
// Generates packages of about 1 MB and 5 MB (many pages of formatted text,
// pictures, header, footer, comments), picks every twentieth word of the
// body as an entity, and times what saving a reviewed document does: the
// sweep for missed occurrences over the body text, then
// RedactDOCXWithAncillaryEntities with the swept entities added; against
// `unzip` followed by `zip -r` of the same package. Prints the median of
// several runs of each and their ratio (goal: at most 3 at both sizes).
//
//   build/bin/bench_docx_rewrite [--runs N] [--keep DIR]
#include <minizip/zip.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "internal/docs/docx_rewrite.h"
#include "internal/docs/docx_text.h"
#include "internal/pii/anonymize.h"
#include "internal/pii/entity.h"
#include "internal/pii/words.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Declares the w and r prefixes for the root elements of the body, header, footer and comments. It
// has no leading space, so the text before it must end in one.
const char* kW = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
                 R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// The "&" and "<" stand here unescaped, so whoever writes these words into XML must escape them.
// The accented words take more bytes than letters, which keeps byte offsets and character counts
// apart.
const char* kWords[] = {"Vertrag", "zwischen", "der",        "Partei",    "Müller",      "GmbH",    "und",
                        "Frau",    "Élodie",   "Lefèvre",    "wohnhaft",  "Hauptstraße", "München", "gemäß",
                        "Artikel", "Absatz",   "the",        "agreement", "shall",       "remain",  "in",
                        "force",   "until",    "terminated", "by",        "either",      "party",   "avec",
                        "préavis", "di",       "città",      "Zürich",    "&",           "<"};

// Builds four runs of n words each, plain and bold in turn, so n = 12 gives 48 words. Splitting
// the text this way makes the rewriter work across run borders and formatting.
std::string paragraph(std::mt19937& rng, int n) {
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
  std::string p = "<w:p><w:pPr><w:spacing w:after=\"120\"/></w:pPr>";
  for (int run = 0; run < 4; ++run) {
    // Each run's text ends in a space; without xml:space="preserve" a reader may drop it and join
    // the last word to the first of the next run.
    p += run % 2 ? "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">"
                 : "<w:r><w:t xml:space=\"preserve\">";
    for (int i = 0; i < n; ++i) {
      std::string w = kWords[pick(rng)];
      p += w == "&" ? "&amp;" : w == "<" ? "&lt;" : w;
      p += ' ';
    }
    p += "</w:t></w:r>";
    if (run == 1) p += "<w:r><w:tab/></w:r>";
  }
  return p + "</w:p>";
}

// Writes one complete deflated entry; the archive must be open with no other entry in progress.
// The constant date, instead of the clock, keeps the package the same from one start to the next.
void addEntry(zipFile z, const std::string& name, const std::string& data) {
  zip_fileinfo info{};
  info.dosDate = 0x58210000;
  zipOpenNewFileInZip(z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                      Z_DEFAULT_COMPRESSION);
  zipWriteInFileInZip(z, data.data(), static_cast<unsigned>(data.size()));
  zipCloseFileInZip(z);
}

// About `megabytes` MB of package: 1,600 paragraphs and 3.6 pictures per MB.
void generate(const std::string& path, int megabytes) {
  // A fixed seed repeats the same words and picture bytes, so that timings of different builds
  // compare like with like.
  std::mt19937 rng(42);
  std::string body;
  for (int i = 0; i < 1600 * megabytes; ++i) {
    body += paragraph(rng, 12);
    // The first paragraph counts too: 1,600 paragraphs get three page breaks, after indexes 0, 600
    // and 1200.
    if (i % 600 == 0) body += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
  }
  zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  addEntry(
      z, "[Content_Types].xml",
      R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>)"
      R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)");
  addEntry(
      z, "_rels/.rels",
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)");
  addEntry(z, "word/document.xml",
           std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document )") + kW +
               "><w:body>" + body + "</w:body></w:document>");
  std::string rels =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  std::uniform_int_distribution<int> byte(0, 255);
  // Multiplying before dividing matters in whole numbers: 1 * 18 / 5 gives 3 pictures and 5 * 18 /
  // 5 gives 18, while 18 / 5 taken first would give 3 and 15.
  for (int i = 1; i <= megabytes * 18 / 5; ++i) {
    std::string img(250000, '\0');
    for (char& c : img) c = static_cast<char>(byte(rng));  // pictures do not compress
    addEntry(z, "word/media/image" + std::to_string(i) + ".png", img);
    rels += "<Relationship Id=\"rId" + std::to_string(i + 10) +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
            "Target=\"media/image" +
            std::to_string(i) + ".png\"/>";
  }
  // Written only after the loop, which has added one relationship per picture to the list.
  addEntry(z, "word/_rels/document.xml.rels", rels + "</Relationships>");
  addEntry(z, "word/header1.xml",
           std::string("<w:hdr ") + kW +
               "><w:p><w:r><w:t>Müller GmbH, Hauptstraße 5, München</w:t></w:r></w:p></w:hdr>");
  addEntry(z, "word/footer1.xml",
           std::string("<w:ftr ") + kW + "><w:p><w:r><w:instrText> PAGE </w:instrText></w:r></w:p></w:ftr>");
  // Puts a name into an attribute as well as into the text, so the side parts hold more than plain
  // runs to rewrite.
  addEntry(z, "word/comments.xml",
           std::string("<w:comments ") + kW +
               "><w:comment w:id=\"0\" w:author=\"Élodie Lefèvre\" w:initials=\"EL\"><w:p><w:r><w:t>Frau "
               "Müller fragen</w:t></w:r></w:p></w:comment></w:comments>");
  addEntry(z, "docProps/core.xml",
           "<cp:coreProperties><dc:creator>Élodie Lefèvre</dc:creator></cp:coreProperties>");
  // Closing writes the archive's central directory, without which the package could not be opened.
  zipClose(z, nullptr);
}

// Sorts its own copy, so the caller's order stays. An even count gives the upper of the two middle
// values: the third smallest of four. The list must not be empty, which the minimum of one run
// ensures.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Gives the wall time of one call in milliseconds. What fn returns is dropped, so callers pass
// results out through captured variables.
template <typename Fn>
double timeIt(Fn&& fn) {
  auto t0 = Clock::now();
  fn();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The time of a command includes starting the shell. A failing one is reported on stderr but
// doesn't stop the benchmark.
int run(const std::string& cmd) {
  int rc = std::system(cmd.c_str());
  if (rc != 0) std::fprintf(stderr, "command failed (%d): %s\n", rc, cmd.c_str());
  return rc;
}

// One size: returns the ratio of saving to unzip + zip.
double benchSize(const fs::path& dir, int megabytes, int runs) {
  std::string src = (dir / ("large-" + std::to_string(megabytes) + ".docx")).string();
  generate(src, megabytes);

  // The entities' offsets count bytes in this extracted text, so the words, the sweep and the
  // rewrite must all start from it.
  std::string text = ordavix::docs::extractDOCX(src);
  std::vector<ordavix::pii::Entity> entities;
  auto words = ordavix::pii::SplitWords(text);
  for (std::size_t i = 0; i < words.size(); i += 20) {
    entities.push_back({"person", words[i].Text, words[i].StartByte, words[i].EndByte, 1, "", ""});
  }
  // Goes to the rewriter as a separate list, apart from the body's entities; its zero offsets mark
  // no place in the body text.
  std::vector<ordavix::pii::Entity> side{{"person", "Müller", 0, 0, 1, "", ""}};

  std::vector<double> save, sweep, repack;
  std::size_t swept = 0;
  for (int i = 0; i < runs; ++i) {
    std::string dst = (dir / "out.docx").string();
    save.push_back(timeIt([&] {
      // Each run starts from a fresh copy. Were the swept entities kept, the next sweep would
      // start with them already listed and measure different work.
      std::vector<ordavix::pii::Entity> body = entities;
      // Nested inside the save's timer, so the sweep's time is also part of the save's and the two
      // must not be added up.
      sweep.push_back(timeIt([&] {
        std::vector<ordavix::pii::Entity> more = ordavix::pii::SweepMissedOccurrences(text, body);
        swept = more.size();
        body.insert(body.end(), more.begin(), more.end());
      }));
      ordavix::docs::RedactDOCXWithAncillaryEntities(src, dst, body, nullptr, side);
    }));
    // Clears the previous run's results outside the timer: unzip would ask before overwriting
    // files, and zip would update an existing archive instead of building a new one.
    fs::remove_all(dir / "unpacked");
    fs::remove(dir / "repacked.zip");
    repack.push_back(timeIt([&] {
      run("unzip -q '" + src + "' -d '" + (dir / "unpacked").string() + "'");
      // Packing from inside the folder keeps the entry names relative to the package root, and the
      // archive lands one level up, outside the tree being packed.
      run("cd '" + (dir / "unpacked").string() + "' && zip -q -r -X ../repacked.zip .");
    }));
  }
  // The offset list's selection, which every rewrite starts with.
  double pick = timeIt([&] { (void)ordavix::pii::PickNonOverlapping(entities); });
  double r = median(save), u = median(repack);
  std::printf("package: %.2f MB, body text %.2f MB, %zu entities, %zu swept\n", fs::file_size(src) / 1e6,
              text.size() / 1e6, entities.size(), swept);
  std::printf("  save (sweep + RedactDOCXWithAncillaryEntities): %.1f ms (median of %d)\n", r, runs);
  std::printf("    of which SweepMissedOccurrences:              %.1f ms\n", median(sweep));
  // Measured once, over the entities without the swept ones, so it only indicates this step's
  // share of the save.
  std::printf("    and PickNonOverlapping:                       %.1f ms\n", pick);
  std::printf("  unzip + zip:                                    %.1f ms (median of %d)\n", u, runs);
  std::printf("  ratio save / (unzip + zip): %.2f (goal: at most 3)\n", r / u);
  return r / u;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::string keep;
  // Options come in pairs of name and value, so a last name without a value is ignored. A --runs
  // value that is no number reads as 0 and is raised to 1.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--runs")
      runs = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--keep")
      keep = argv[i + 1];
  }
  // A writable array, because mkdtemp replaces the X's in place with the name it has created.
  char tmpl[] = "/tmp/ordavix-bench-rewrite-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  fs::path dir = keep.empty() ? fs::path(tmpl) : fs::path(keep);
  fs::create_directories(dir);
  // The sizes run one after the other, as both use the same names for the output, the unpacked
  // folder and the repacked archive.
  for (int mb : {1, 5}) benchSize(dir, mb, runs);
  // A folder given by --keep stays, with both generated packages and the outputs of the last run.
  if (keep.empty()) fs::remove_all(dir);
  return 0;
}
