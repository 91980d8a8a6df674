/*
 * Reads zip entries through minizip in raw mode and does the inflating and checking itself. Each
 * operation positions the shared handle on a directory record, opens the entry and passes its
 * stored bytes in chunks to an Inflater, which enforces the size limits and computes the checksum.
 * Reading keeps the inflated bytes, while copying discards them and forwards the compressed ones
 * to a PackageWriter. Since the handle has a single current entry, operations on one copier must
 * not overlap.
 */
#include "internal/docs/entry_copier.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <utility>
#include <vector>

#include "internal/base/error.h"
#include "internal/base/regular_file.h"
#include "internal/docs/package_limits.h"
#include "internal/docs/zip_file_io.h"

namespace ordavix::docs {
namespace {

unzFile asUnz(void* h) { return static_cast<unzFile>(h); }

void check(int rc) {
  if (rc != UNZ_OK) throw Error(ZipErrorText(rc));
}

// Bit 0 of the flags marks encryption. Method 0 is stored data, which Inflater passes through
// without inflating.
void checkReadable(const ZipEntry& e) {
  if ((e.Flag & 1u) != 0) throw Error("zip: encrypted entry");
  if (e.Method != 0 && e.Method != Z_DEFLATED) {
    throw Error("zip: unsupported compression method " + std::to_string(e.Method));
  }
}

// Closes the open entry on every way out.
struct OpenEntry {
  // Must be created only after the entry was opened successfully. The close result is ignored:
  // minizip compares no checksum for entries opened raw, so Inflater does that.
  unzFile uf;
  ~OpenEntry() {
    if (uf != nullptr) unzCloseCurrentFile(uf);
  }
};

// Inflates the raw bytes of an entry as they come, counting and
// checksumming what they yield and keeping it when asked to, so that a copied
// entry is checked without its content being written anywhere. Nothing is
// inflated past the entry's declared size (which the package limits bound)
// nor past the cap: many small entries cannot stand for large ones.
class Inflater {
 public:
  Inflater(bool deflated, std::string_view name, uint64_t cap, uint64_t declared, std::string* keep)
      : deflated_(deflated), name_(name), cap_(cap), declared_(declared), keep_(keep) {
    // Negative window bits select a bare deflate stream, since zip entries carry no zlib header or
    // trailer. If this throws, the destructor does not run, and there is no inflate state to free.
    if (deflated_ && inflateInit2(&z_, -MAX_WBITS) != Z_OK) throw Error(ZipErrorText(Z_MEM_ERROR));
  }
  ~Inflater() {
    if (deflated_) inflateEnd(&z_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  void feed(std::string_view raw) {
    if (!deflated_) return emit(raw);
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    // The cast cannot truncate, as readRaw hands over at most 65536 bytes at a time.
    z_.avail_in = static_cast<uInt>(raw.size());
    while (z_.avail_in > 0 && !ended_) step();
  }
  // Drains what inflate still holds, then checks the stream's end and checksum.
  void finish(uint32_t expectedCrc) {
    // With all input taken, inflate may still hold output that did not fit into scratch_. The loop
    // calls it without input until the stream ends; a call that makes no progress means that data
    // is lacking.
    z_.avail_in = 0;
    while (deflated_ && !ended_) {
      if (!step()) throw Error(ZipErrorText(Z_BUF_ERROR, name_));  // the stream stops short
    }
    // emit already refuses more than the declared size, so with this test the size must match
    // exactly.
    if (size_ < declared_) throw Error(ZipErrorText(Z_BUF_ERROR, name_));
    if (crc_ != expectedCrc) throw Error(ZipErrorText(UNZ_CRCERROR));
  }
  uint64_t size() const { return size_; }
  uint32_t crc() const { return crc_; }

 private:
  // One inflate call; false when it could make no progress.
  bool step() {
    z_.next_out = reinterpret_cast<Bytef*>(scratch_);
    z_.avail_out = sizeof scratch_;
    int rc = inflate(&z_, Z_NO_FLUSH);
    // Z_BUF_ERROR only says that no progress was possible, which finish judges. Other codes, a
    // request for a preset dictionary included, count as damaged data.
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) throw Error(ZipErrorText(Z_DATA_ERROR));
    std::size_t produced = sizeof scratch_ - z_.avail_out;
    emit({scratch_, produced});
    if (rc == Z_STREAM_END) ended_ = true;
    return rc != Z_BUF_ERROR || produced > 0;
  }
  void emit(std::string_view bytes) {
    size_ += bytes.size();
    // Both limits are tested before the bytes are kept, so keep_ never grows past them. With a cap
    // of 100 and a declared size of 50, a first piece of 120 bytes fails on the cap and one of 60
    // on the declared size.
    if (size_ > cap_) throw EntryReadLimitError(name_, cap_);
    if (size_ > declared_) throw Error("docx: entry " + name_ + " inflates past its declared size");
    crc_ = static_cast<uint32_t>(
        crc32(crc_, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    if (keep_) keep_->append(bytes);
  }

  bool deflated_;
  std::string name_;
  uint64_t cap_;
  uint64_t declared_;
  // Not owned; null when the bytes are only checked, as in CopyRaw.
  std::string* keep_;
  z_stream z_{};
  bool ended_ = false;
  uint64_t size_ = 0;
  uint32_t crc_ = 0;
  char scratch_[65536];
};

// Reads the raw bytes of the positioned entry, handing each chunk to fn.
template <typename Fn>
void readRaw(unzFile uf, std::string_view name, Fn&& fn) {
  std::vector<char> buf(1 << 16);
  while (true) {
    // The entry must have been opened raw, otherwise these would be inflated bytes and Inflater
    // would inflate them twice. Zero marks the end, a negative value an error.
    int n = unzReadCurrentFile(uf, buf.data(), static_cast<unsigned>(buf.size()));
    if (n < 0) throw Error(ZipErrorText(n, name));
    if (n == 0) return;
    fn(std::string_view(buf.data(), static_cast<std::size_t>(n)));
  }
}

}  // namespace

std::string sanitizeZipEntryName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  std::size_t i = 0;
  // The bound is inclusive so that an empty last segment ends the loop normally. ".." is dropped
  // without removing the segment before it: "a\..\b//c" gives "a/b/c".
  while (i <= name.size()) {
    std::size_t j = name.find_first_of("/\\", i);
    if (j == std::string_view::npos) j = name.size();
    std::string_view seg = name.substr(i, j - i);
    if (!seg.empty() && seg != "..") {
      if (!out.empty()) out.push_back('/');
      out.append(seg);
    }
    i = j + 1;
  }
  return out;
}

EntryCopier EntryCopier::Open(const std::string& path) {
  std::FILE* f = OpenRegularFile(path);
  zlib_filefunc64_def io = ReaderFileIO();
  unzFile uf = unzOpen2_64(f, &io);  // closes f on failure
  if (uf == nullptr) throw Error(ZipErrorText(UNZ_BADZIPFILE));
  return EntryCopier(uf);
}

// The source is left with a null handle, so only one of the two destructors closes the file.
EntryCopier::EntryCopier(EntryCopier&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

EntryCopier::~EntryCopier() {
  if (handle_ != nullptr) unzClose(asUnz(handle_));
}

// Jumps straight to the directory record by its stored offset and number, so the entry must come
// from the directory of the same file.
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
    // A failure to open is not an error here: LocalExtra just stays empty.
    if (unzOpenCurrentFile2(asUnz(handle_), &method, &level, 1) == UNZ_OK) {
      OpenEntry open{asUnz(handle_)};
      // With a null buffer the call returns the size of the extra data; the second call fills the
      // buffer.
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
  int method = 0, level = 0;
  check(unzOpenCurrentFile2(asUnz(handle_), &method, &level, 1));
  OpenEntry open{asUnz(handle_)};
  std::string out;
  // The declared size is only a hint for the allocation, so it is held to the cap.
  out.reserve(static_cast<std::size_t>(std::min<uint64_t>(entry.UncompressedSize, cap)));
  Inflater inflater(method == Z_DEFLATED, name, cap, entry.UncompressedSize, &out);
  readRaw(asUnz(handle_), name, [&](std::string_view chunk) { inflater.feed(chunk); });
  inflater.finish(entry.Crc);
  return out;
}

void EntryCopier::CopyRaw(const ZipEntry& entry, const EntryHeader& header, PackageWriter& out,
                          uint64_t cap) {
  checkReadable(entry);
  seek(entry);
  int method = 0, level = 0;
  check(unzOpenCurrentFile2(asUnz(handle_), &method, &level, 1));
  OpenEntry open{asUnz(handle_)};
  // From here on `check` is this inflater and hides the function of that name.
  Inflater check(method == Z_DEFLATED, header.Name, cap, entry.UncompressedSize, nullptr);
  out.BeginRaw(header, method, level);
  readRaw(asUnz(handle_), header.Name, [&](std::string_view chunk) {
    // Checked first, so a chunk that breaks a limit is not written. An exception leaves the entry
    // in `out` begun but not ended, so the caller cannot use that output as a finished package.
    check.feed(chunk);
    out.WriteRaw(chunk);
  });
  check.finish(entry.Crc);
  // The writer sees compressed bytes only and so needs the inflated size and checksum from here.
  out.EndRaw(check.size(), check.crc());
}

}  // namespace ordavix::docs
