#include "internal/docs/entry_copier.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <utility>
#include <vector>

#include "internal/base/error.h"
#include "internal/docs/package_limits.h"

namespace ordavix::docs {
namespace {

unzFile asUnz(void* h) { return static_cast<unzFile>(h); }

void check(int rc) {
  if (rc != UNZ_OK) throw Error(ZipErrorText(rc));
}

void checkReadable(const ZipEntry& e) {
  if ((e.Flag & 1u) != 0) throw Error("zip: encrypted entry");
  if (e.Method != 0 && e.Method != Z_DEFLATED) {
    throw Error("zip: unsupported compression method " + std::to_string(e.Method));
  }
}

// Closes the open entry on every way out.
struct OpenEntry {
  unzFile uf;
  ~OpenEntry() {
    if (uf != nullptr) unzCloseCurrentFile(uf);
  }
};

// Inflates a raw deflate stream on the side, counting and checksumming what
// it yields, to check a copied entry without writing its content anywhere.
class Verifier {
 public:
  Verifier(bool deflated, std::string_view name, uint64_t cap) : deflated_(deflated), name_(name), cap_(cap) {
    if (deflated_ && inflateInit2(&z_, -MAX_WBITS) != Z_OK) throw Error(ZipErrorText(Z_MEM_ERROR));
  }
  ~Verifier() {
    if (deflated_) inflateEnd(&z_);
  }
  void feed(std::string_view raw) {
    if (!deflated_) return count(raw);
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    z_.avail_in = static_cast<uInt>(raw.size());
    while (z_.avail_in > 0 && !ended_) {
      z_.next_out = reinterpret_cast<Bytef*>(scratch_);
      z_.avail_out = sizeof scratch_;
      int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) throw Error(ZipErrorText(Z_DATA_ERROR));
      count({scratch_, sizeof scratch_ - z_.avail_out});
      if (rc == Z_STREAM_END) ended_ = true;
      if (rc == Z_BUF_ERROR && z_.avail_out != 0) break;
    }
  }
  // Flushes what inflate still holds and checks the stream's end and checksum.
  void finish(uint32_t expectedCrc) {
    while (deflated_ && !ended_) {
      z_.next_in = nullptr;
      z_.avail_in = 0;
      z_.next_out = reinterpret_cast<Bytef*>(scratch_);
      z_.avail_out = sizeof scratch_;
      int rc = inflate(&z_, Z_NO_FLUSH);
      count({scratch_, sizeof scratch_ - z_.avail_out});
      if (rc == Z_STREAM_END) ended_ = true;
      else if (z_.avail_out != 0) throw Error(ZipErrorText(Z_DATA_ERROR));  // truncated stream
    }
    if (crc_ != expectedCrc) throw Error(ZipErrorText(UNZ_CRCERROR));
  }
  uint64_t size() const { return size_; }
  uint32_t crc() const { return crc_; }

 private:
  void count(std::string_view bytes) {
    size_ += bytes.size();
    if (size_ > cap_) throw EntryReadLimitError(name_, cap_);
    crc_ = static_cast<uint32_t>(crc32(crc_, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
  }
  bool deflated_;
  std::string name_;
  uint64_t cap_;
  z_stream z_{};
  bool ended_ = false;
  uint64_t size_ = 0;
  uint32_t crc_ = 0;
  char scratch_[65536];
};

}  // namespace

EntryCopier EntryCopier::Open(const std::string& path) {
  unzFile uf = unzOpen64(path.c_str());
  if (uf == nullptr) throw Error(ZipErrorText(UNZ_BADZIPFILE));
  return EntryCopier(uf);
}

EntryCopier::EntryCopier(EntryCopier&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

EntryCopier::~EntryCopier() {
  if (handle_ != nullptr) unzClose(asUnz(handle_));
}

void EntryCopier::seek(const ZipEntry& entry) {
  unz64_file_pos pos{entry.DirectoryOffset, entry.EntryNumber};
  check(unzGoToFilePos64(asUnz(handle_), &pos));
}

EntryHeader EntryCopier::Header(const ZipEntry& entry, std::string_view name) {
  seek(entry);
  unz_file_info64 info{};
  check(unzGetCurrentFileInfo64(asUnz(handle_), &info, nullptr, 0, nullptr, 0, nullptr, 0));
  EntryHeader h;
  h.Name = std::string(name);
  h.Method = entry.Method;
  h.Flag = entry.Flag;
  h.DosDate = entry.DosDate;
  h.InternalAttributes = entry.InternalAttributes;
  h.ExternalAttributes = entry.ExternalAttributes;
  h.VersionMadeBy = static_cast<unsigned>(info.version);
  h.GlobalExtra = entry.ExtraField;
  h.Comment = entry.Comment;
  // The local header's extra data is readable only with the entry open.
  if ((entry.Flag & 1u) == 0) {
    int method = 0, level = 0;
    if (unzOpenCurrentFile2(asUnz(handle_), &method, &level, 1) == UNZ_OK) {
      OpenEntry open{asUnz(handle_)};
      int n = unzGetLocalExtrafield(asUnz(handle_), nullptr, 0);
      if (n > 0) {
        h.LocalExtra.resize(static_cast<std::size_t>(n));
        unzGetLocalExtrafield(asUnz(handle_), h.LocalExtra.data(), static_cast<unsigned>(n));
      }
    }
  }
  return h;
}

std::string EntryCopier::ReadAll(const ZipEntry& entry, std::string_view name, uint64_t cap) {
  checkReadable(entry);
  seek(entry);
  check(unzOpenCurrentFile(asUnz(handle_)));
  OpenEntry open{asUnz(handle_)};
  std::string out;
  out.reserve(static_cast<std::size_t>(std::min<uint64_t>(entry.UncompressedSize, cap)) + 1);
  std::vector<char> buf(1 << 16);
  while (true) {
    // One byte past the cap is enough to know that it is exceeded.
    uint64_t room = cap + 1 - std::min<uint64_t>(cap + 1, out.size());
    if (room == 0) throw EntryReadLimitError(name, cap);
    int n = unzReadCurrentFile(asUnz(handle_), buf.data(),
                               static_cast<unsigned>(std::min<uint64_t>(buf.size(), room)));
    if (n < 0) throw Error(ZipErrorText(n));
    if (n == 0) break;
    out.append(buf.data(), static_cast<std::size_t>(n));
    if (out.size() > cap) throw EntryReadLimitError(name, cap);
  }
  int rc = unzCloseCurrentFile(asUnz(handle_));
  open.uf = nullptr;
  check(rc);  // a checksum mismatch shows here
  return out;
}

void EntryCopier::CopyRaw(const ZipEntry& entry, const EntryHeader& header, PackageWriter& out, uint64_t cap) {
  checkReadable(entry);
  seek(entry);
  int method = 0, level = 0;
  check(unzOpenCurrentFile2(asUnz(handle_), &method, &level, 1));
  OpenEntry open{asUnz(handle_)};
  Verifier verify(method == Z_DEFLATED, header.Name, cap);
  out.BeginRaw(header, method, level);
  std::vector<char> buf(1 << 16);
  while (true) {
    int n = unzReadCurrentFile(asUnz(handle_), buf.data(), static_cast<unsigned>(buf.size()));
    if (n < 0) throw Error(ZipErrorText(n));
    if (n == 0) break;
    std::string_view chunk(buf.data(), static_cast<std::size_t>(n));
    verify.feed(chunk);
    out.WriteRaw(chunk);
  }
  verify.finish(entry.Crc);
  out.EndRaw(verify.size(), verify.crc());
}

}  // namespace ordavix::docs
