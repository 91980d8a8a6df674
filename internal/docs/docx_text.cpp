/*
 * Reads text and pictures out of a DOCX package without writing to it. Each public reader goes
 * through openPackage, which refuses packages over the limits or with an ambiguous structure, and
 * then streams the entries it wants under a size cap. Text parts go through the strict XML parser,
 * and a failure there fails the call; pictures are filtered, sorted and turned into data URIs, and
 * one that cannot be read is skipped.
 */
#include "internal/docs/docx_text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

#include "internal/base/error.h"
#include "internal/base/unicode.h"
#include "internal/docs/document_xml.h"
#include "internal/docs/package_limits.h"
#include "internal/docs/package_structure.h"
#include "internal/docs/zip_reader.h"

namespace ordavix::docs {

namespace {

// Limits of ExtractDocxImages.
constexpr std::uint64_t kMaxImageBytes = 12582912;        // 12 MiB, declared and read
// Counted before Base64, which adds a third: the data URIs can reach 64 MiB. Four pictures of the
// largest size fill it.
constexpr std::uint64_t kMaxImagesTotalBytes = 50331648;  // 48 MiB for all images
constexpr std::size_t kMaxImages = 200;

constexpr std::string_view kBodyPart = "word/document.xml";
constexpr std::string_view kMediaFolder = "word/media/";
// Sorts pictures without a number after those with a smaller one, which covers ordinary numbering.
constexpr std::int64_t kUnnumbered = std::int64_t{1} << 30;

ZipReader openPackage(const std::string& path) {
  std::optional<ZipReader> zip;
  try {
    zip.emplace(ZipReader::Open(path));
    CheckPackageLimits(zip->Entries());
  } catch (const Error& e) {
    throw Error::Wrap("docx open", e);
  }
  // A package a word processor reads differently is refused as it stands.
  CheckUniqueEntryNames(zip->Entries());
  // Both structure checks stand outside the try, so their messages reach the caller without the
  // "docx open" prefix.
  CheckPartRelationships(*zip);
  return std::move(*zip);
}

std::string partText(ZipEntryStream& in) {
  // The parser pulls the part through this callback piece by piece, so the stream must stay open
  // until parsing returns.
  return parseDocumentXML([&in](char* buf, std::size_t size) { return in.Read(buf, size); });
}

bool isAncillaryPart(std::string_view name) {
  // Same names as isSidePart in docx_rewrite.cpp. Change both together, or texts are reported from
  // parts that the rewrite treats by other rules.
  return name == "word/footnotes.xml" || name == "word/endnotes.xml" || name == "word/comments.xml" ||
         name.starts_with("word/header") || name.starts_with("word/footer");
}

std::string_view baseName(std::string_view name) {
  auto slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

std::string extractDOCX(const std::string& path) {
  ZipReader zip = openPackage(path);
  const ZipEntry* body = zip.Find(kBodyPart);
  if (body == nullptr) {
    throw Error("docx " + path + ": missing word/document.xml (corrupt or unsupported file)");
  }
  std::optional<ZipEntryStream> in;
  try {
    in.emplace(zip.OpenEntry(*body, kMaxEntryUncompressed));
  } catch (const Error& e) {
    throw Error::Wrap("docx open part", e);
  }
  // Parser errors pass through unwrapped here, whereas ExtractAncillaryTexts adds the part name
  // because several parts could be the cause.
  return partText(*in);
}

std::vector<AncillaryText> ExtractAncillaryTexts(const std::string& path) {
  ZipReader zip = openPackage(path);
  std::vector<AncillaryText> texts;
  for (const auto& entry : zip.Entries()) {
    if (!isAncillaryPart(entry.Name)) continue;
    std::optional<ZipEntryStream> in;
    try {
      in.emplace(zip.OpenEntry(entry, kMaxEntryUncompressed));
    } catch (const Error& e) {
      throw Error::Wrap("docx open part " + entry.Name, e);
    }
    std::string text;
    try {
      text = partText(*in);
    } catch (const Error& e) {
      throw Error::Wrap("docx part " + entry.Name, e);
    }
    // Trimming serves the test only; the text is stored with its white space.
    if (unicode::TrimWhiteSpace(text).empty()) continue;
    texts.push_back({entry.Name, std::move(text)});
  }
  return texts;
}

std::string detail::previewImageMime(std::string_view entryName) {
  auto dot = entryName.rfind('.');
  if (dot == std::string_view::npos) return "";
  std::string ext = unicode::LowerSimple(entryName.substr(dot + 1));
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "png") return "image/png";
  if (ext == "gif") return "image/gif";
  if (ext == "bmp") return "image/bmp";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "webp") return "image/webp";
  return "";
}

std::int64_t detail::mediaSortKey(std::string_view entryName) {
  std::string_view base = baseName(entryName);
  // Without a dot rfind gives npos, the largest value, so min takes the whole name. For
  // "image12.png" end is 7, start moves back to 5 and the result is 12.
  std::size_t end = std::min(base.rfind('.'), base.size());
  std::size_t start = end;
  while (start > 0 && base[start - 1] >= '0' && base[start - 1] <= '9') --start;
  if (start == end) return kUnnumbered;
  std::int64_t value = 0;
  for (std::size_t i = start; i < end; ++i) {
    int digit = base[i] - '0';
    // Tested before multiplying, since signed overflow is undefined. After 922337203685477580 a
    // digit 7 still fits, giving INT64_MAX, and an 8 does not.
    if (value > (INT64_MAX - digit) / 10) return kUnnumbered;
    value = value * 10 + digit;
  }
  return value;
}

std::string Base64Encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts keep bytes from 0x80 up from being sign-extended into the other bits. "Man" gives
    // "TWFu".
    auto v = (std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16) |
             (std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8) |
             std::uint32_t{static_cast<unsigned char>(bytes[i + 2])};
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(v >> shift) & 0x3F];
  }
  // One or two bytes are left over; the missing bits are zero and "=" fills the group to four: "M"
  // gives "TQ==", "Ma" gives "TWE=".
  if (std::size_t rest = bytes.size() - i; rest > 0) {
    std::uint32_t v = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
    if (rest == 2) v |= std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
    out += kAlphabet[(v >> 18) & 0x3F];
    out += kAlphabet[(v >> 12) & 0x3F];
    out += rest == 2 ? kAlphabet[(v >> 6) & 0x3F] : '=';
    out += '=';
  }
  return out;
}

std::vector<DocImage> ExtractDocxImages(const std::string& path) {
  ZipReader zip = openPackage(path);
  struct Candidate {
    // Points into the reader's entry list, so zip must outlive the candidates.
    const ZipEntry* entry;
    std::string mime;
    std::int64_t key;
  };
  std::vector<Candidate> candidates;
  for (const auto& entry : zip.Entries()) {
    if (!entry.Name.starts_with(kMediaFolder) || entry.UncompressedSize > kMaxImageBytes) continue;
    std::string mime = detail::previewImageMime(entry.Name);
    if (!mime.empty()) candidates.push_back({&entry, std::move(mime), detail::mediaSortKey(entry.Name)});
  }
  // Numbers are compared as numbers, so image2.png comes before image10.png. Entries equal in key
  // and base name, from different subfolders, keep directory order.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.key != b.key) return a.key < b.key;
    return baseName(a.entry->Name) < baseName(b.entry->Name);
  });

  std::vector<DocImage> images;
  std::uint64_t total = 0;
  for (const auto& c : candidates) {
    // Counts pictures actually read, so damaged ones do not use up places.
    if (images.size() >= kMaxImages) break;
    std::string bytes;
    try {
      // The cap applies again here because the size tested above is only the declared one.
      bytes = zip.OpenEntry(*c.entry, kMaxImageBytes).ReadAll();
    } catch (const Error&) {
      continue;  // unreadable, damaged or longer than declared: leave it out
    }
    total += bytes.size();
    // Stops at the first picture that passes the total, even if a later one would fit, so the
    // result is the beginning of the sorted order, less the unreadable ones.
    if (total > kMaxImagesTotalBytes) break;
    images.push_back(
        {std::string(baseName(c.entry->Name)), "data:" + c.mime + ";base64," + Base64Encode(bytes)});
  }
  return images;
}

}  // namespace ordavix::docs
