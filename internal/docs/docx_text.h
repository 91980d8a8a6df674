// DOCX text: the body text, the side-part texts and the pictures of a DOCX
// package, read without changing it.
//
//   std::string body = extractDOCX("/tmp/a.docx");        // logical text of word/document.xml
//   for (auto& [part, text] : ExtractAncillaryTexts(path)) ...
//   std::vector<DocImage> pics = ExtractDocxImages(path);  // for the review page
//
// The logical text is the one of document_xml.h; entity offsets into `body` are
// byte offsets. Every call opens its own read-only handle and closes it on
// every path; the functions are reentrant. Package limits (package_limits.h)
// are checked when the package is opened and on every part read; all errors
// are thrown as Error with the messages given below.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ordavix::docs {

struct DocImage {
  std::string Name;     // JSON "name": the base name of the media entry
  std::string DataURI;  // JSON "dataURI": "data:<mime>;base64,<standard base64>"
};

struct AncillaryText {
  std::string Part;  // entry name, e.g. "word/header1.xml"
  std::string Text;  // its logical text (never empty or white space only)
};

// The logical text of the entry named exactly "word/document.xml".
// Every call refuses, unwrapped, a package that a word processor reads
// differently (package_structure.h): "docx: duplicate entry <name>", "docx: main
// document is <name>, not word/document.xml" and the like. Errors: "docx open: <cause>", "docx <name>:
// missing word/document.xml (corrupt or unsupported file)", "docx open part: <cause>", "docx xml: <cause>".
std::string extractDOCX(const std::string& path);

// The texts of "word/footnotes.xml", "word/endnotes.xml", "word/comments.xml"
// and every entry beginning with "word/header" or "word/footer", in directory
// order; parts whose text is empty or white space only are left out. Errors:
// "docx open: <cause>", "docx open part <name>: <cause>", "docx part <name>: <cause>"; the first
// failing part fails all.
std::vector<AncillaryText> ExtractAncillaryTexts(const std::string& path);

// The previewable pictures under "word/media/", ordered by mediaSortKey and
// base name, within the limits above. Unreadable or oversized pictures are
// skipped; the only error is "docx open: <cause>".
std::vector<DocImage> ExtractDocxImages(const std::string& path);

// Standard base64 with padding.
std::string Base64Encode(std::string_view bytes);

// Exposed for tests.
namespace detail {

// The MIME type for the extension after the last "." (lower-cased), or "".
std::string previewImageMime(std::string_view entryName);
// The number that ends a media base name before its extension ("image12.png"
// gives 12); 1073741824 when there is none or it does not fit.
std::int64_t mediaSortKey(std::string_view entryName);

}  // namespace detail
}  // namespace ordavix::docs
