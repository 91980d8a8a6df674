#include "internal/docs/zip_reader.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "internal/docs/package_limits.h"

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

// minizip cannot open an archive whose end record is its first byte, which is
// exactly what an archive without entries is: recognise that one form here.
bool isEmptyArchive(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  unsigned char rec[23];
  std::size_t n = std::fread(rec, 1, sizeof rec, f);
  std::fclose(f);
  return n == 22 && rec[0] == 'P' && rec[1] == 'K' && rec[2] == 5 && rec[3] == 6 &&
         std::all_of(rec + 4, rec + 22, [](unsigned char b) { return b == 0; });
}

}  // namespace

std::string ZipErrorText(int code) {
  switch (code) {
    case UNZ_ERRNO: return std::string("zip: read error: ") + std::strerror(errno);
    case UNZ_BADZIPFILE: return "zip: not a valid zip file";
    case UNZ_CRCERROR: return "zip: checksum error";
    case UNZ_INTERNALERROR: return "zip: internal error";
    case UNZ_PARAMERROR: return "zip: invalid argument";
    case UNZ_END_OF_LIST_OF_FILE: return "zip: entry not found";
    case Z_DATA_ERROR: return "zip: corrupt compressed data";
    case Z_MEM_ERROR: return "zip: out of memory";
    case Z_STREAM_ERROR: return "zip: corrupt compressed stream";
    default: return "zip: error " + std::to_string(code);
  }
}

ZipReader ZipReader::Open(const std::string& path) {
  // minizip reports every failure alike; look at the file first so that a
  // missing or unreadable file says so.
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
  } else {
    int err = errno;
    throw Error("open " + path + ": " + std::strerror(err), err == ENOENT ? kNotExist : ErrorKind{});
  }
  unzFile uf = unzOpen64(path.c_str());
  if (uf == nullptr) {
    if (isEmptyArchive(path)) return ZipReader(nullptr);
    fail(UNZ_BADZIPFILE);
  }
  ZipReader zip(uf);
  unz_global_info64 global{};
  check(unzGetGlobalInfo64(uf, &global));
  if (global.number_entry == 0) return zip;
  for (int rc = unzGoToFirstFile(uf); rc != UNZ_END_OF_LIST_OF_FILE; rc = unzGoToNextFile(uf)) {
    check(rc);
    zip.entries_.push_back(currentEntry(uf));
  }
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
  return ZipEntryStream(handle_, entry.Name, cap);
}

ZipEntryStream::ZipEntryStream(void* handle, std::string name, std::uint64_t cap)
    : handle_(handle), name_(std::move(name)), cap_(cap) {}

ZipEntryStream::ZipEntryStream(ZipEntryStream&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      name_(std::move(other.name_)),
      cap_(other.cap_),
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
  if (n < 0) fail(n);
  if (n == 0) {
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

}  // namespace ordavix::docs
