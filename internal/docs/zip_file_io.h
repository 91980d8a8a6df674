// minizip's file interface over a stream that we opened ourselves
// (OpenRegularFile), so that minizip never opens a path on its own:
//
//   std::FILE* f = OpenRegularFile(path);
//   zlib_filefunc64_def io = ReaderFileIO();
//   unzFile uf = unzOpen2_64(f, &io);   // minizip closes f, also when this fails
#pragma once

#include <minizip/ioapi.h>

namespace ordavix::docs {

// "Opening" hands back the FILE* passed as the path; closing closes it.
zlib_filefunc64_def ReaderFileIO();

}  // namespace ordavix::docs
