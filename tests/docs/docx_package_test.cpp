// DOCX packages built in the test: package limits, part errors, side parts,
// pictures and their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "internal/docs/docx_text.h"
#include "internal/docs/package_limits.h"
#include "internal/docs/zip_reader.h"
#include "tests/docs/package_limit_cases.h"
#include "tests/docs/zip_builder.h"

namespace ordavix::docs {
namespace {

using testing::ErrorOf;
using testing::TempDir;
using testing::WriteZip;
using testing::ZipItem;

// The tests write small packages, some with headers that contradict their contents, and read them
// back through the body, side-part and picture extractors, comparing results and error messages
// exactly. A package over the limits is refused by all three extractors, and one with ambiguous
// names or relationships by the two that read text. Pictures are treated more leniently: one that
// cannot be read is left out and the others are still returned. A few tests call the limit check,
// the entry stream and the picture helpers directly to pin down their edge values.
const std::string kBody = rewrite_test::kLimitBody;
constexpr std::uint64_t kMiB = 1024 * 1024;

TEST(PackageLimits, EntryCountDeclaredSizesAndTotal) {
  // Reading the text opens only the body part: entries that declare more than
  // they hold are not read, so only the limits themselves refuse a package.
  TempDir dir;
  for (const auto& c : rewrite_test::packageLimitCases()) {
    std::string path = dir.file(std::string(c.name) + ".docx");
    rewrite_test::writePackage(path, c.entries);
    // An empty cause marks a package that is within the limits and must be read normally.
    if (c.cause.empty()) {
      EXPECT_EQ(extractDOCX(path), "Hallo\n") << c.name;
    } else {
      // The three extractors share this message because the limits are checked while the package
      // is opened, before it matters which part is wanted.
      std::string error = "docx open: " + c.cause;
      EXPECT_EQ(ErrorOf([&] { extractDOCX(path); }), error) << c.name;
      EXPECT_EQ(ErrorOf([&] { ExtractAncillaryTexts(path); }), error) << c.name;
      EXPECT_EQ(ErrorOf([&] { ExtractDocxImages(path); }), error) << c.name;
    }
  }
}

TEST(PackageLimits, MessagesWithoutAStepForTheRewriter) {
  // Default entries are enough, since one more than the allowed 1000 already trips the count.
  // Called directly, the check gives its bare message, and the "docx open: " seen above is added
  // by the extractors.
  std::vector<ZipEntry> entries(1001);
  EXPECT_EQ(ErrorOf([&] { CheckPackageLimits(entries); }), "DOCX has 1001 entries, exceeds limit of 1000");
  // 104857600 is 100 * 1024 * 1024, so the limit for one entry is 100 MiB.
  EXPECT_EQ(EntryReadLimitError("word/document.xml", kMaxEntryUncompressed).message(),
            "entry \"word/document.xml\" exceeded 104857600 byte per-entry decompression limit");
  // Callers can recognise this failure by its kind and need not compare the message text.
  EXPECT_TRUE(EntryReadLimitError("a", kMaxEntryUncompressed).Is(kEntryTooLarge));
}

TEST(ZipEntryStreams, StopOneBytePastTheCap) {
  TempDir dir;
  std::string path = dir.file("a.zip");
  WriteZip(path, {{"a.txt", std::string(20, 'a')}, {"b.txt", std::string(10, 'b')}});
  ZipReader zip = ZipReader::Open(path);
  try {
    // Twenty bytes against a cap of 10 must throw, and the message names the cap passed in, not
    // the package-wide constant. A try block is used because both the message and the kind of the
    // error are checked; FAIL is reached if nothing was thrown.
    zip.OpenEntry(*zip.Find("a.txt"), 10).ReadAll();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "entry \"a.txt\" exceeded 10 byte per-entry decompression limit");
    EXPECT_TRUE(e.Is(kEntryTooLarge));
  }
  EXPECT_EQ(zip.OpenEntry(*zip.Find("b.txt"), 10).ReadAll(), std::string(10, 'b'));  // the cap itself is fine
}

TEST(DocxParts, PartErrorsNameTheirStep) {
  TempDir dir;
  struct Case {
    const char* name;
    std::vector<ZipItem> items;
    bool body;  // extractDOCX, else ExtractAncillaryTexts
    std::string error;
  };
  // The prefix tells where reading stopped. An unsupported method fails while the part is opened,
  // whereas a bad checksum shows up during parsing and so carries "docx xml". In the last case a
  // readable first header does not help: the call throws and returns no partial list. Its column
  // 15 is the name in the closing tag, after 12 characters of opening tags and the two of "</".
  std::vector<Case> cases = {
      {"body method",
       {{"word/document.xml", kBody, std::nullopt, 12}},
       true,
       "docx open part: zip: unsupported compression method 12"},
      // content longer than its header declares: read only as declared, then the checksum fails
      {"body longer than declared",
       {{"word/document.xml", kBody, 10}},
       true,
       "docx xml: zip: checksum error"},
      {"header method",
       {{"word/document.xml", kBody}, {"word/header1.xml", "<w:hdr/>", std::nullopt, 12}},
       false,
       "docx open part word/header1.xml: zip: unsupported compression method 12"},
      {"header xml",
       {{"word/document.xml", kBody},
        {"word/header1.xml", "<w:hdr><w:p><w:t>a</w:t></w:p></w:hdr>"},
        {"word/header2.xml", "<w:hdr><w:p></w:hdr>"}},
       false,
       "docx part word/header2.xml: docx xml: line 1, column 15: mismatched tag"},
  };
  for (auto& c : cases) {
    std::string path = dir.file(std::string(c.name) + ".docx");
    WriteZip(path, c.items);
    // The two extractors return different types, so both arms are cast to void to give the
    // conditional a common type.
    EXPECT_EQ(ErrorOf([&] { c.body ? (void)extractDOCX(path) : (void)ExtractAncillaryTexts(path); }), c.error)
        << c.name;
  }
}

TEST(DocxParts, SidePartsByNameInDirectoryOrderWithoutBlankOnes) {
  TempDir dir;
  std::string path = dir.file("side.docx");
  // The root name w:x belongs to no real part, so these texts are found by their paragraphs and
  // not by the root element.
  auto part = [](const std::string& text) {
    return "<w:x><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:x>";
  };
  // Headers and footers may have any ending after the word, as headerx.xml shows, but footnotes
  // and comments must match exactly, so footnotes2.xml and commentsExtended.xml are ignored.
  // header1.xml holds blanks and an ideographic space, which counts as blank too, and is left out.
  // The results follow the order of writing, with the footer before the header.
  WriteZip(path, {{"word/document.xml", kBody},
                  {"word/footer2.xml", part("Fuß")},
                  {"word/header1.xml",
                   "<w:hdr><w:p><w:r><w:t xml:space=\"preserve\"> \u3000 </w:t></w:r></w:p></w:hdr>"},
                  {"word/headerx.xml", part("x")},
                  {"word/footnotes.xml", part("note")},
                  {"word/footnotes2.xml", part("not a side part")},
                  {"word/endnotes.xml", part("end")},
                  {"word/comments.xml", part("comment")},
                  {"word/commentsExtended.xml", part("not either")}});
  std::vector<std::string> got;
  for (const auto& t : ExtractAncillaryTexts(path)) got.push_back(t.Part + "=" + t.Text);
  EXPECT_EQ(got, (std::vector<std::string>{"word/footer2.xml=Fuß\n", "word/headerx.xml=x\n",
                                           "word/footnotes.xml=note\n", "word/endnotes.xml=end\n",
                                           "word/comments.xml=comment\n"}));
}

TEST(DocxParts, PackagesAWordProcessorReadsDifferentlyAreRefused) {
  auto part = [](const std::string& text) {
    return "<w:x><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:x>";
  };
  // This string and the next stop inside the open Target attribute; each case appends its target
  // and the closing tags.
  const std::string officeDocument =
      R"(<Relationships><Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target=")";
  const std::string header =
      R"(<Relationships><Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target=")";
  // Entry names are compared without regard to case or slash direction when duplicates are sought,
  // yet the body must be spelled exactly word/document.xml. In the fourth case the message shows
  // the entry's own spelling, word/Document.xml, not the target's. The last target is resolved
  // from the word folder, so ../custom/top.xml becomes custom/top.xml.
  struct Case {
    const char* name;
    std::vector<ZipItem> items;
    std::string error;
  } cases[] = {
      {"a repeated body, the first in another case",
       {{"Word/document.xml", part("case")}, {"word/document.xml", part("first")}},
       "docx: duplicate entry word/document.xml"},
      {"a repeated header",
       {{"word/document.xml", kBody}, {"word/header1.xml", part("Jane")}, {"word\\header1.xml", part(" ")}},
       "docx: duplicate entry word/header1.xml"},
      {"another main document",
       {{"_rels/.rels", officeDocument + "word/main.xml\"/></Relationships>"},
        {"word/document.xml", kBody},
        {"word/main.xml", part("Jane")}},
       "docx: main document is word/main.xml, not word/document.xml"},
      {"the main document in another case",
       {{"_rels/.rels", officeDocument + "/WORD/Document.xml\"/></Relationships>"},
        {"word/Document.xml", kBody}},
       "docx: main document is word/Document.xml, not word/document.xml"},
      {"a header under another name",
       {{"word/document.xml", kBody},
        {"word/_rels/document.xml.rels", header + "../custom/top.xml\"/></Relationships>"},
        {"custom/top.xml", part("Jane")}},
       "docx: header part is custom/top.xml, not word/header*.xml"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string path = dir.file("refused.docx");
    WriteZip(path, c.items);
    // The body extractor refuses even when the trouble lies in a header it would not read, so both
    // calls agree on which packages are acceptable.
    EXPECT_EQ(ErrorOf([&] { extractDOCX(path); }), c.error) << c.name;
    EXPECT_EQ(ErrorOf([&] { ExtractAncillaryTexts(path); }), c.error) << c.name;
  }
  // Relationships that name the parts extraction reads pass.
  TempDir dir;
  std::string path = dir.file("fine.docx");
  // Targets are normalised before the comparison: a leading slash means the package root, and %31
  // is the digit 1, so header%31.xml names word/header1.xml.
  WriteZip(path, {{"_rels/.rels", officeDocument + "/word/document.xml\"/></Relationships>"},
                  {"word/document.xml", kBody},
                  {"word/_rels/document.xml.rels", header + "header%31.xml\"/></Relationships>"},
                  {"word/header1.xml", part("Jane")}});
  EXPECT_EQ(ExtractAncillaryTexts(path).size(), 1u);
}

TEST(DocxImages, FirstTwoHundredInNumericOrder) {
  TempDir dir;
  std::string path = dir.file("many.docx");
  std::vector<ZipItem> items{{"word/document.xml", kBody}};
  std::vector<int> numbers(250);
  for (int i = 0; i < 250; ++i) numbers[static_cast<std::size_t>(i)] = i + 1;
  // A fixed seed keeps the shuffled order repeatable. Shuffling matters because the pictures must
  // be sorted before the list is cut to 200; cutting first would keep a random selection.
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
  for (int n : numbers)
    items.push_back({"word/media/image" + std::to_string(n) + ".png", "png" + std::to_string(n)});
  WriteZip(path, items);
  auto images = ExtractDocxImages(path);
  ASSERT_EQ(images.size(), 200u);
  // Sorting by plain name would put image10.png before image2.png, so this also proves that the
  // numbers decide.
  for (std::size_t i = 0; i < images.size(); ++i)
    EXPECT_EQ(images[i].Name, "image" + std::to_string(i + 1) + ".png");
  // The contents carry the number as well, which shows that name and bytes stay together through
  // the sort.
  EXPECT_EQ(images[0].DataURI, "data:image/png;base64," + Base64Encode("png1"));
}

TEST(DocxImages, SizeLimitsTypesAndUnnumberedNames) {
  TempDir dir;
  std::string path = dir.file("sizes.docx");
  // Four pictures of 11 MiB make 44 MiB and fit under 48; the fifth would bring the sum to 55.
  const std::string eleven(11 * kMiB, '\0');
  WriteZip(path, {{"word/document.xml", kBody},
                  {"word/media/logo.gif", "gif"},
                  {"word/media/huge3.png", "x", 20 * kMiB},  // declared 20 MiB: left out
                  {"word/media/image10.JPG", "jpg"},
                  {"word/media/image2.emf", "emf"},  // not previewable
                  {"media/image1.png", "outside word/media"},
                  {"word/media/big4.bmp", eleven},
                  {"word/media/big5.bmp", eleven},
                  {"word/media/big6.bmp", eleven},
                  {"word/media/big7.bmp", eleven},
                  {"word/media/big8.bmp", eleven},  // 55 MiB in all: passes 48 MiB, the walk stops
                  {"word/media/big9.bmp", "small, but after the stop"}});
  std::vector<std::string> names;
  for (const auto& img : ExtractDocxImages(path)) names.push_back(img.Name);
  // Pictures are visited by number, not as written. huge3.png is skipped without ending the walk,
  // since big4.bmp still follows. The stop at big8.bmp also costs the small ones behind it:
  // big9.bmp, image10.JPG and the unnumbered logo.gif.
  EXPECT_EQ(names, (std::vector<std::string>{"big4.bmp", "big5.bmp", "big6.bmp", "big7.bmp"}));

  // Without large pictures the walk reaches the end, so the order can be seen in full. Numbered
  // names come first, and equal keys go by name: a.webp, b.svg and logo.gif were written in the
  // reverse order.
  std::string small = dir.file("small.docx");
  WriteZip(small, {{"word/document.xml", kBody},
                   {"word/media/logo.gif", "gif"},
                   {"word/media/image10.JPG", "jpg"},
                   {"word/media/b.svg", "<svg/>"},
                   {"word/media/a.webp", "w"},
                   {"word/media/image10.jpeg", "j"}});
  std::vector<std::string> got;
  for (const auto& img : ExtractDocxImages(small))
    got.push_back(img.Name + " " + img.DataURI.substr(0, img.DataURI.find(',')));
  EXPECT_EQ(got,
            (std::vector<std::string>{"image10.JPG data:image/jpeg;base64",
                                      "image10.jpeg data:image/jpeg;base64", "a.webp data:image/webp;base64",
                                      "b.svg data:image/svg+xml;base64", "logo.gif data:image/gif;base64"}));
}

TEST(DocxImages, OnlyAnUnopenablePackageIsAnError) {
  TempDir dir;
  EXPECT_EQ(ErrorOf([&] { ExtractDocxImages(dir.file("missing.docx")); }),
            "docx open: open " + dir.file("missing.docx") + ": No such file or directory");
  std::string path = dir.file("bad.docx");
  // The package has no body part, and pictures do not need one. The first picture uses an
  // unsupported compression method and is passed over without an error.
  WriteZip(path, {{"word/media/image1.png", "a", std::nullopt, 12}, {"word/media/image2.png", "b"}});
  auto images = ExtractDocxImages(path);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].Name, "image2.png");
}

TEST(DocxImages, SortKeyMimeAndBase64) {
  // The key is the run of digits directly before the last extension, or at the end if there is
  // none. Leading zeros are dropped, so 0003 gives 3. Names without such digits get 1 << 30 and
  // sort behind ordinary numbers. img7.final.png is one of them, as "final" stands before the
  // extension, and so is a number too long for 64 bits.
  const std::pair<const char*, std::int64_t> keys[] = {{"word/media/image2.png", 2},
                                                       {"word/media/image10.png", 10},
                                                       {"word/media/pic.png", 1 << 30},
                                                       {"word/media/image.png", 1 << 30},
                                                       {"word/media/scan12", 12},
                                                       {"word/media/img7.final.png", 1 << 30},
                                                       {"word/media/a99999999999999999999.png", 1 << 30},
                                                       {"word/media/0003.jpeg", 3}};
  for (auto [name, key] : keys) EXPECT_EQ(detail::mediaSortKey(name), key) << name;
  // The type depends on the extension alone, in either case. An empty result means that the
  // picture is not previewed, which also holds for "png", a name without a dot.
  const std::pair<const char*, const char*> mimes[] = {{"a.jpg", "image/jpeg"},
                                                       {"a.JPEG", "image/jpeg"},
                                                       {"a.png", "image/png"},
                                                       {"a.gif", "image/gif"},
                                                       {"a.bmp", "image/bmp"},
                                                       {"a.svg", "image/svg+xml"},
                                                       {"a.webp", "image/webp"},
                                                       {"a.emf", ""},
                                                       {"png", ""},
                                                       {"a.tiff", ""}};
  for (auto [name, mime] : mimes) EXPECT_EQ(detail::previewImageMime(name), mime) << name;
  // The lengths cover both kinds of padding and none. The last input checks bytes above 127, which
  // must be taken as unsigned: FF FE splits into 63, 63 and 56, giving "//4" and one padding sign.
  const std::pair<const char*, const char*> b64[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe", "//4="}};
  for (auto [in, out] : b64) EXPECT_EQ(Base64Encode(in), out) << in;
}

}  // namespace
}  // namespace ordavix::docs
