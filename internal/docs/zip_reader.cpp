#include "internal/docs/zip_reader.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "internal/base/regular_file.h"
#include "internal/docs/package_limits.h"
#include "internal/docs/quote.h"
#include "internal/docs/zip_file_io.h"

namespace ordavix::docs {

namespace {

unzFile asUnz(void* h) { return static_cast<unzFile>(h); }

[[noreturn]] void fail(int code) { throw Error(ZipErrorText(code)); }

void check(int code) {
  if (code != UNZ_OK) fail(code);
}

// Reads the record at the directory's current position.
ZipEntry currentEntry(unzFile uf) {
  unz_file_info64 info{};
  check(unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0));
  ZipEntry e;
  e.Name.resize(info.size_filename);
  e.ExtraField.resize(info.size_file_extra);
  e.Comment.resize(info.size_file_comment);
  check(unzGetCurrentFileInfo64(uf, &info, e.Name.data(), e.Name.size(), e.ExtraField.data(),
                                e.ExtraField.size(), e.Comment.data(), e.Comment.size()));
  e.UncompressedSize = info.uncompressed_size;
  e.CompressedSize = info.compressed_size;
  e.Method = static_cast<int>(info.compression_method);
  e.Flag = static_cast<unsigned>(info.flag);
  e.DosDate = static_cast<std::uint32_t>(info.dosDate);
  e.InternalAttributes = static_cast<std::uint32_t>(info.internal_fa);
  e.ExternalAttributes = static_cast<std::uint32_t>(info.external_fa);
  e.Crc = static_cast<std::uint32_t>(info.crc);
  unz64_file_pos pos{};
  check(unzGetFilePos64(uf, &pos));
  e.DirectoryOffset = pos.pos_in_zip_directory;
  e.EntryNumber = pos.num_of_file;
  return e;
}

// The first bytes of a package: a local header, or the end record of an
// archive without entries. minizip would look for the directory anywhere in
// the file; a DOCX starts with its first entry. The stream is rewound.
enum class Lead { entries, empty, other };
Lead leadOf(std::FILE* f) {
  unsigned char rec[23];
  std::size_t n = std::fread(rec, 1, sizeof rec, f);
  std::rewind(f);
  if (n >= 4 && rec[0] == 'P' && rec[1] == 'K' && rec[2] == 3 && rec[3] == 4) return Lead::entries;
  // minizip cannot open an archive whose end record is its first byte, which is
  // exactly what an archive without entries is: recognise that one form here.
  if (n == 22 && rec[0] == 'P' && rec[1] == 'K' && rec[2] == 5 && rec[3] == 6 &&
      std::all_of(rec + 4, rec + 22, [](unsigned char b) { return b == 0; })) {
    return Lead::empty;
  }
  return Lead::other;
}

// Where the entry's local header starts and its data ends, found through
// minizip: its data position, less the local header (whose name length minizip
// has checked against the directory's) and the local extra data.
struct Span {
  std::uint64_t start, end;
  const ZipEntry* entry;
};
bool spanOf(unzFile uf, const ZipEntry& e, Span& span) {
  unz64_file_pos pos{e.DirectoryOffset, e.EntryNumber};
  if (unzGoToFilePos64(uf, &pos) != UNZ_OK) return false;
  int method = 0, level = 0;
  if (unzOpenCurrentFile2(uf, &method, &level, 1) != UNZ_OK) return false;
  std::uint64_t data = unzGetCurrentFileZStreamPos64(uf);
  int extra = unzGetLocalExtrafield(uf, nullptr, 0);
  unzCloseCurrentFile(uf);
  std::uint64_t header = 30 + e.Name.size() + static_cast<std::uint64_t>(std::max(extra, 0));
  if (data < header) return false;
  span = {data - header, data + e.CompressedSize, &e};
  return true;
}

// Entries whose local header or data lie inside another entry's would let a
// small file stand for many large ones: refused. An entry whose local header
// cannot be read is left to fail when it is read.
void checkNoOverlap(unzFile uf, const std::vector<ZipEntry>& entries) {
  std::vector<Span> spans;
  spans.reserve(entries.size());
  for (const auto& e : entries) {
    Span s{};
    if (spanOf(uf, e, s)) spans.push_back(s);
  }
  std::stable_sort(spans.begin(), spans.end(),
                   [](const Span& a, const Span& b) { return a.start < b.start; });
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].start < spans[i - 1].end) {
      throw Error("zip: entry " + Quote(spans[i].entry->Name) + " overlaps the data of entry " +
                  Quote(spans[i - 1].entry->Name));
    }
  }
}

}  // namespace

std::string ZipErrorText(int code, std::string_view entry) {
  switch (code) {
    case UNZ_ERRNO:
      return std::string("zip: read error: ") + std::strerror(errno);
    case UNZ_BADZIPFILE:
      return "zip: not a valid zip file";
    case UNZ_CRCERROR:
      return "zip: checksum error";
    case UNZ_INTERNALERROR:
      return "zip: internal error";
    case UNZ_PARAMERROR:
      return "zip: invalid argument";
    case UNZ_END_OF_LIST_OF_FILE:
      return "zip: entry not found";
    case Z_DATA_ERROR:
      return "zip: corrupt compressed data";
    case Z_BUF_ERROR:  // compressed data ending before the stream does
      return entry.empty() ? "zip: truncated entry" : "zip: truncated entry " + Quote(entry);
    case Z_MEM_ERROR:
      return "zip: out of memory";
    case Z_STREAM_ERROR:
      return "zip: corrupt compressed stream";
    default:
      return "zip: damaged archive (minizip code " + std::to_string(code) + ")";
  }
}

ZipReader ZipReader::Open(const std::string& path) {
  std::FILE* f = OpenRegularFile(path);  // "open <path>: ..."
  switch (leadOf(f)) {
    case Lead::empty:
      std::fclose(f);
      return ZipReader(nullptr);
    case Lead::other:
      std::fclose(f);
      fail(UNZ_BADZIPFILE);
    case Lead::entries:
      break;
  }
  zlib_filefunc64_def io = ReaderFileIO();
  unzFile uf = unzOpen2_64(f, &io);  // closes f on failure
  if (uf == nullptr) fail(UNZ_BADZIPFILE);
  ZipReader zip(uf);
  unz_global_info64 global{};
  check(unzGetGlobalInfo64(uf, &global));
  if (global.number_entry == 0) return zip;
  for (int rc = unzGoToFirstFile(uf); rc != UNZ_END_OF_LIST_OF_FILE; rc = unzGoToNextFile(uf)) {
    check(rc);
    zip.entries_.push_back(currentEntry(uf));
  }
  // Past the entry limit the callers refuse the package anyway.
  if (zip.entries_.size() <= kMaxPackageEntries) checkNoOverlap(uf, zip.entries_);
  return zip;
}

ZipReader::ZipReader(ZipReader&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), entries_(std::move(other.entries_)) {}

ZipReader::~ZipReader() {
  if (handle_ != nullptr) unzClose(asUnz(handle_));
}

const ZipEntry* ZipReader::Find(std::string_view name) const {
  for (const auto& e : entries_) {
    if (e.Name == name) return &e;
  }
  return nullptr;
}

ZipEntryStream ZipReader::OpenEntry(const ZipEntry& entry, std::uint64_t cap) {
  if ((entry.Flag & 1u) != 0) throw Error("zip: encrypted entry");
  if (entry.Method != 0 && entry.Method != Z_DEFLATED) {
    throw Error("zip: unsupported compression method " + std::to_string(entry.Method));
  }
  unz64_file_pos pos{entry.DirectoryOffset, entry.EntryNumber};
  check(unzGoToFilePos64(asUnz(handle_), &pos));
  check(unzOpenCurrentFile(asUnz(handle_)));
  return ZipEntryStream(handle_, entry.Name, cap, entry.UncompressedSize);
}

ZipEntryStream::ZipEntryStream(void* handle, std::string name, std::uint64_t cap, std::uint64_t declared)
    : handle_(handle), name_(std::move(name)), cap_(cap), declared_(declared) {}

ZipEntryStream::ZipEntryStream(ZipEntryStream&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      name_(std::move(other.name_)),
      cap_(other.cap_),
      declared_(other.declared_),
      delivered_(other.delivered_),
      atEnd_(other.atEnd_) {}

ZipEntryStream::~ZipEntryStream() {
  if (handle_ != nullptr) unzCloseCurrentFile(asUnz(handle_));
}

std::size_t ZipEntryStream::Read(char* buf, std::size_t size) {
  if (handle_ == nullptr || atEnd_ || size == 0) return 0;
  // One byte past the cap is enough to know that the cap is exceeded.
  std::uint64_t room = cap_ - std::min(cap_, delivered_) + 1;
  auto want = static_cast<unsigned>(std::min<std::uint64_t>({size, room, 1u << 30}));
  int n = unzReadCurrentFile(asUnz(handle_), buf, want);
  if (n < 0) throw Error(ZipErrorText(n, name_));
  if (n == 0) {
    // minizip delivers no more than the declared size; a stream that ends
    // before it is cut short.
    if (delivered_ < declared_) throw Error(ZipErrorText(Z_BUF_ERROR, name_));
    atEnd_ = true;
    Close();
    return 0;
  }
  delivered_ += static_cast<std::uint64_t>(n);
  if (delivered_ > cap_) throw EntryReadLimitError(name_, cap_);
  return static_cast<std::size_t>(n);
}

std::string ZipEntryStream::ReadAll() {
  std::string out;
  char buf[65536];
  while (std::size_t n = Read(buf, sizeof buf)) out.append(buf, n);
  return out;
}

void ZipEntryStream::Close() {
  if (handle_ == nullptr) return;
  int rc = unzCloseCurrentFile(asUnz(std::exchange(handle_, nullptr)));
  if (atEnd_ && rc != UNZ_OK) fail(rc);
}

Error EntryReadLimitError(std::string_view name, std::uint64_t limit) {
  return Error(
      "entry " + Quote(name) + " exceeded " + std::to_string(limit) + " byte per-entry decompression limit",
      kEntryTooLarge);
}

}  // namespace ordavix::docs
