// Picture metadata: the text a PNG or JPEG picture carries besides its pixels
// (author, description, camera owner, GPS position, editing history), removed
// from the bytes without decoding or re-encoding the image.
//
//   bool removed = false;
//   std::string clean = stripImageMetadata(pngBytes, &removed);
//
// PNG loses its tEXt, zTXt, iTXt and eXIf chunks and anything after IEND;
// JPEG loses its comment (COM), APP1 (Exif, XMP), APP12 and APP13 (IPTC)
// segments. Every other chunk or segment, the pixel data included, is copied
// byte for byte, so the picture looks the same (an Exif orientation is lost
// with the Exif data). Other formats and damaged pictures are returned
// unchanged. Pure function, thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace ordavix::docs {

// The picture without its text metadata; *removed (when given) is set to
// whether anything was taken out.
std::string stripImageMetadata(std::string_view bytes, bool* removed = nullptr);

}  // namespace ordavix::docs
