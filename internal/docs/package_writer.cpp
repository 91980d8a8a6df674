#include "internal/docs/package_writer.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "internal/base/error.h"

namespace ordavix::docs {
namespace {

// minizip's file interface over a FILE* that the caller owns: "opening" hands
// back the FILE* given as the path, "closing" only flushes.
voidpf openFile(voidpf, const void* file, int) { return const_cast<void*>(file); }
uLong readFile(voidpf, voidpf f, void* buf, uLong n) {
  return std::fread(buf, 1, n, static_cast<std::FILE*>(f));
}
// A short write keeps its reason (errno) in the writer's slot, the opaque pointer.
uLong writeFile(voidpf opaque, voidpf f, const void* buf, uLong n) {
  uLong done = std::fwrite(buf, 1, n, static_cast<std::FILE*>(f));
  if (done != n) *static_cast<int*>(opaque) = errno;
  return done;
}
ZPOS64_T tellFile(voidpf, voidpf f) { return static_cast<ZPOS64_T>(::ftello(static_cast<std::FILE*>(f))); }
// A seek writes out what is buffered, so it may fail as a write does.
long seekFile(voidpf opaque, voidpf f, ZPOS64_T off, int origin) {
  int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
               : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                  : SEEK_SET;
  int rc = ::fseeko(static_cast<std::FILE*>(f), static_cast<off_t>(off), whence);
  if (rc != 0) *static_cast<int*>(opaque) = errno;
  return rc;
}
int closeFile(voidpf opaque, voidpf f) {
  if (std::fflush(static_cast<std::FILE*>(f)) == 0) return 0;
  *static_cast<int*>(opaque) = errno;
  return -1;
}
int errorFile(voidpf, voidpf f) { return std::ferror(static_cast<std::FILE*>(f)); }

zipFile asZip(void* z) { return static_cast<zipFile>(z); }

// "zip: write failed: no space left on device" when the file said why. The
// reason is taken by reference: it is read only once the call has run.
void check(int rc, const char* what, const int& writeErrno) {
  if (rc == ZIP_OK) return;
  if (writeErrno != 0) throw Error(std::string("zip: ") + what + " failed: " + errnoText(writeErrno));
  throw Error(std::string("zip: ") + what + " failed (minizip code " + std::to_string(rc) + ")");
}

// A zip64 record of the source describes the source's sizes and offsets, not
// ours; minizip writes its own when needed.
std::string withoutZip64(std::string_view extra) {
  std::string out;
  std::size_t i = 0;
  while (i + 4 <= extra.size()) {
    unsigned id = static_cast<unsigned char>(extra[i]) | static_cast<unsigned char>(extra[i + 1]) << 8;
    std::size_t len = static_cast<unsigned char>(extra[i + 2]) | static_cast<unsigned char>(extra[i + 3])
                                                                     << 8;
    if (i + 4 + len > extra.size()) break;  // malformed tail: dropped
    if (id != 0x0001) out.append(extra.substr(i, 4 + len));
    i += 4 + len;
  }
  return out;
}

}  // namespace

PackageWriter::PackageWriter(std::FILE* file) {
  zlib_filefunc64_def io{};
  io.zopen64_file = openFile;
  io.zread_file = readFile;
  io.zwrite_file = writeFile;
  io.ztell64_file = tellFile;
  io.zseek64_file = seekFile;
  io.zclose_file = closeFile;
  io.zerror_file = errorFile;
  io.opaque = &writeErrno_;
  zip_ = zipOpen2_64(file, APPEND_STATUS_CREATE, nullptr, &io);
  if (zip_ == nullptr) throw Error("zip: cannot start archive");
}

PackageWriter::~PackageWriter() { Abandon(); }

void PackageWriter::open(const EntryHeader& h, int method, int level, bool raw) {
  zip_fileinfo info{};
  info.dosDate = h.DosDate;
  info.internal_fa = h.InternalAttributes;
  info.external_fa = h.ExternalAttributes;
  std::string local = withoutZip64(h.LocalExtra);
  std::string global = withoutZip64(h.GlobalExtra);
  // Only the UTF-8 name flag is carried over; minizip sets the level and
  // descriptor bits itself.
  uLong flag = h.Flag & 0x0800u;
  check(zipOpenNewFileInZip4_64(asZip(zip_), h.Name.c_str(), &info, local.empty() ? nullptr : local.data(),
                                static_cast<uInt>(local.size()), global.empty() ? nullptr : global.data(),
                                static_cast<uInt>(global.size()),
                                h.Comment.empty() ? nullptr : h.Comment.c_str(), method, level, raw ? 1 : 0,
                                -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, h.VersionMadeBy, flag, 0),
        "create entry", writeErrno_);
}

void PackageWriter::Add(const EntryHeader& header, std::string_view data) {
  int method = header.Method == 0 ? 0 : Z_DEFLATED;
  open(header, method, method == 0 ? 0 : Z_DEFAULT_COMPRESSION, false);
  while (!data.empty()) {
    auto n = static_cast<unsigned>(std::min<std::size_t>(data.size(), 1u << 30));
    check(zipWriteInFileInZip(asZip(zip_), data.data(), n), "write", writeErrno_);
    data.remove_prefix(n);
  }
  check(zipCloseFileInZip(asZip(zip_)), "close entry", writeErrno_);
}

void PackageWriter::BeginRaw(const EntryHeader& header, int method, int level) {
  open(header, method, level, true);
}

void PackageWriter::WriteRaw(std::string_view chunk) {
  if (!chunk.empty()) {
    check(zipWriteInFileInZip(asZip(zip_), chunk.data(), static_cast<unsigned>(chunk.size())), "write",
          writeErrno_);
  }
}

void PackageWriter::EndRaw(uint64_t uncompressedSize, uint32_t crc) {
  check(zipCloseFileInZipRaw64(asZip(zip_), uncompressedSize, crc), "close entry", writeErrno_);
}

void PackageWriter::Finish() {
  zipFile z = asZip(std::exchange(zip_, nullptr));
  if (z == nullptr) return;
  check(zipClose(z, nullptr), "finish archive", writeErrno_);
}

void PackageWriter::Abandon() {
  if (zipFile z = asZip(std::exchange(zip_, nullptr))) zipClose(z, nullptr);
}

}  // namespace ordavix::docs
