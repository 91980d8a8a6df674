/*
 * Supplies minizip with callbacks that pass its reads, seeks and closes to a stdio stream opened
 * beforehand; the stream pointer itself travels through minizip as the file name.
 */
#include "internal/docs/zip_file_io.h"

#include <cstdio>

namespace ordavix::docs {
namespace {

std::FILE* asFile(voidpf f) { return static_cast<std::FILE*>(f); }

voidpf openFile(voidpf, const void* file, int) { return const_cast<void*>(file); }
// A short count means end of file or an error; errorFile tells them apart.
uLong readFile(voidpf, voidpf f, void* buf, uLong n) { return std::fread(buf, 1, n, asFile(f)); }
// Reporting 0 bytes written makes a write attempt count as failed.
uLong writeFile(voidpf, voidpf, const void*, uLong) { return 0; }  // read-only
ZPOS64_T tellFile(voidpf, voidpf f) { return static_cast<ZPOS64_T>(::ftello(asFile(f))); }
long seekFile(voidpf, voidpf f, ZPOS64_T off, int origin) {
  // Any origin other than CUR or END counts from the start.
  int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
               : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                  : SEEK_SET;
  return ::fseeko(asFile(f), static_cast<off_t>(off), whence);
}
int closeFile(voidpf, voidpf f) { return std::fclose(asFile(f)); }
int errorFile(voidpf, voidpf f) { return std::ferror(asFile(f)); }

}  // namespace

zlib_filefunc64_def ReaderFileIO() {
  zlib_filefunc64_def io{};
  io.zopen64_file = openFile;
  io.zread_file = readFile;
  io.zwrite_file = writeFile;
  io.ztell64_file = tellFile;
  io.zseek64_file = seekFile;
  io.zclose_file = closeFile;
  io.zerror_file = errorFile;
  return io;
}

}  // namespace ordavix::docs
