// WriteTranslatedDOCX: the three-part package, zipped by minizip straight into
// the temporary output file.
#include "internal/docs/docx_writer.h"

#include <minizip/zip.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "internal/base/error.h"
#include "internal/base/temp_output.h"

namespace ordavix::docs {

namespace {

// Readers find a part's type by its extension unless an Override names the part. The default for
// "xml" is plain application/xml, so word/document.xml needs its own Override to be taken as the
// main document.
constexpr std::string_view kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    "  <Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
    "  <Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
    "  <Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>\n"
    "</Types>";

// Leads a reader from the package to its main part. The target is relative to the package root and
// must stay the same as the entry name used in WriteTranslatedDOCX and the PartName in
// kContentTypes.
constexpr std::string_view kPackageRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    "  <Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>\n"
    "</Relationships>";

constexpr std::string_view kBlankParagraph = "<w:p><w:pPr><w:spacing w:after=\"120\"/></w:pPr></w:p>";

struct ParagraphFormat {
  std::string_view paragraph;  // <w:pPr>...</w:pPr>
  // Leaves <w:r> open: buildDocumentXML appends the text element and then the closing tags.
  std::string_view run;        // <w:r><w:rPr>...</w:rPr>
};

// Spacing is in twentieths of a point and w:sz in half points, so a heading gets 240/20 = 12 pt
// before, 120/20 = 6 pt after and 26/2 = 13 pt type. Blank lines never get here, since
// buildDocumentXML handles them first.
ParagraphFormat formatOf(LineKind kind) {
  switch (kind) {
    case LineKind::kHeading:
      return {"<w:pPr><w:spacing w:before=\"240\" w:after=\"120\"/></w:pPr>",
              "<w:r><w:rPr><w:b/><w:sz w:val=\"26\"/></w:rPr>"};
    case LineKind::kLabel:
      return {"<w:pPr><w:spacing w:after=\"60\"/></w:pPr>", "<w:r><w:rPr><w:b/><w:sz w:val=\"20\"/></w:rPr>"};
    default:
      return {"<w:pPr><w:spacing w:after=\"60\"/></w:pPr>", "<w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr>"};
  }
}

// minizip file functions over the temporary output's stream, which stays
// owned (and is closed) by TempOutput.
voidpf zOpen(voidpf opaque, const void*, int) { return opaque; }
uLong zRead(voidpf, voidpf stream, void* buf, uLong size) {
  return static_cast<uLong>(std::fread(buf, 1, size, static_cast<std::FILE*>(stream)));
}
// A count below size is how minizip learns that a write failed.
uLong zWrite(voidpf, voidpf stream, const void* buf, uLong size) {
  return static_cast<uLong>(std::fwrite(buf, 1, size, static_cast<std::FILE*>(stream)));
}
ZPOS64_T zTell(voidpf, voidpf stream) {
  return static_cast<ZPOS64_T>(ftello(static_cast<std::FILE*>(stream)));
}
// Minizip needs a seekable stream: after an entry's data it goes back to fill in the checksum and
// sizes in the local header.
long zSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
               : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                  : SEEK_SET;
  return fseeko(static_cast<std::FILE*>(stream), static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}
// Flushes instead of closing, so that out.commit() still has an open stream, while a write error
// held back by stdio buffering still comes out as a failed zipClose.
int zClose(voidpf, voidpf stream) { return std::fflush(static_cast<std::FILE*>(stream)) == 0 ? 0 : EOF; }
int zError(voidpf, voidpf stream) { return std::ferror(static_cast<std::FILE*>(stream)); }

std::string zipErrorText(int code) { return "minizip error " + std::to_string(code); }

// Adds one whole part. A failed open is reported as "create part"; a failed write or close as
// "write part", because compressed data may reach the stream only when the entry is closed.
void addEntry(zipFile zip, const char* name, std::string_view content, const std::tm& stamp) {
  zip_fileinfo info{};
  info.tmz_date.tm_sec = static_cast<uInt>(stamp.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(stamp.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(stamp.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(stamp.tm_mday);
  // No adjustment here: both structures count months from 0.
  info.tmz_date.tm_mon = static_cast<uInt>(stamp.tm_mon);
  // std::tm counts years from 1900 while minizip is given the full year, so 124 becomes 2024.
  info.tmz_date.tm_year = static_cast<uInt>(stamp.tm_year + 1900);
  int rc = zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION, 0);
  if (rc != ZIP_OK) throw Error::Wrap(std::string("create part ") + name, zipErrorText(rc));
  rc = zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
  if (rc == ZIP_OK) rc = zipCloseFileInZip(zip);
  if (rc != ZIP_OK) throw Error::Wrap(std::string("write part ") + name, zipErrorText(rc));
}

}  // namespace

std::string_view contentTypesXML() { return kContentTypes; }
std::string_view packageRelsXML() { return kPackageRels; }

// Makes one paragraph per classified line, in order. The same repairs counter goes to every
// escapeXMLText call, so its counts add up over the whole document.
std::string buildDocumentXML(std::string_view text, XMLTextRepairs* repairs) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
  for (const TextLine& line : ClassifyLines(text)) {
    if (line.Kind == LineKind::kBlank) {
      xml += kBlankParagraph;
      continue;
    }
    ParagraphFormat f = formatOf(line.Kind);
    xml += "<w:p>";
    xml += f.paragraph;
    xml += f.run;
    xml += "<w:t xml:space=\"preserve\">";
    xml += escapeXMLText(line.Trimmed, repairs);
    xml += "</w:t></w:r></w:p>";
  }
  xml += "</w:body></w:document>";
  return xml;
}

// Order matters: the zip is closed before the commit, because zipClose writes the central
// directory without which the package cannot be opened. Any earlier exception skips the commit, so
// the destination is not replaced.
TextWriteResult WriteTranslatedDOCX(const std::string& path, std::string_view text) {
  TempOutput out(path, ".ordavix-translate-");
  const std::time_t now = std::time(nullptr);
  std::tm stamp{};
  localtime_r(&now, &stamp);
  XMLTextRepairs repairs;
  const std::string document = buildDocumentXML(text, &repairs);

  // Initialised by position, so the functions must keep the order of minizip's structure. The last
  // field is the opaque pointer that zOpen hands back as the stream; the path given to zipOpen2_64
  // is therefore not used to open anything.
  zlib_filefunc64_def io{zOpen, zRead, zWrite, zTell, zSeek, zClose, zError, out.file()};
  zipFile zip = zipOpen2_64(out.path().c_str(), APPEND_STATUS_CREATE, nullptr, &io);
  if (!zip) throw Error::Wrap("create part [Content_Types].xml", "cannot start the zip archive");
  try {
    addEntry(zip, "[Content_Types].xml", kContentTypes, stamp);
    addEntry(zip, "_rels/.rels", kPackageRels, stamp);
    addEntry(zip, "word/document.xml", document, stamp);
  } catch (...) {
    // Frees minizip's handle, which no destructor owns. Its result is dropped so that the first
    // error is the one reported.
    zipClose(zip, nullptr);
    throw;
  }
  if (int rc = zipClose(zip, nullptr); rc != ZIP_OK) throw Error::Wrap("finalize zip", zipErrorText(rc));
  out.commit();  // "close temp: ..." or "rename into place: ..."

  TextWriteResult result;
  if (repairs.InvalidBytes > 0) {
    result.Warnings.push_back(countedWarning(repairs.InvalidBytes, "invalid UTF-8 byte was written as U+FFFD",
                                             "invalid UTF-8 bytes were written as U+FFFD"));
  }
  if (repairs.DroppedCharacters > 0) {
    result.Warnings.push_back(countedWarning(repairs.DroppedCharacters,
                                             "character that XML does not allow was dropped",
                                             "characters that XML does not allow were dropped"));
  }
  return result;
}

}  // namespace ordavix::docs
