/*
 * Rebuilds a PNG or JPEG by walking its chunks or segments and copying all but the metadata ones.
 * The format is told from the leading bytes. A walker that meets a broken structure gives up with
 * nullopt, and the input is then returned whole rather than half rebuilt.
 */
#include "internal/docs/image_metadata.h"

#include <cstdint>
#include <optional>

namespace ordavix::docs {
namespace {

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

uint32_t bigEndian(std::string_view b, std::size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// nullopt when the chunk structure does not hold together.
std::optional<std::string> stripPng(std::string_view b) {
  std::string out(kPngSignature);
  std::size_t at = kPngSignature.size();
  // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each.
  while (at + 12 <= b.size()) {
    uint32_t length = bigEndian(b, at, 4);
    // Subtracting from the size, which the loop condition keeps from going below zero, avoids a
    // sum that could overflow.
    if (length > b.size() - at - 12) return std::nullopt;
    std::string_view type = b.substr(at + 4, 4);
    std::size_t next = at + 12 + length;
    if (type != "tEXt" && type != "zTXt" && type != "iTXt" && type != "eXIf")
      out.append(b.substr(at, next - at));
    at = next;
    if (type == "IEND") return out;  // whatever follows the end is dropped
  }
  return std::nullopt;
}

bool droppedJpegSegment(unsigned char marker) {
  return marker == 0xFE || marker == 0xE1 || marker == 0xEC || marker == 0xED;
}

std::optional<std::string> stripJpeg(std::string_view b) {
  std::string out(b.substr(0, 2));
  std::size_t at = 2;
  while (at + 2 <= b.size()) {
    if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
    auto marker = static_cast<unsigned char>(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      // Moves on one byte only, as the next 0xFF may start the marker: in FF FF E1 the segment is
      // FF E1.
      out.push_back(b[at]);
      ++at;
      continue;
    }
    // These markers stand alone, with no length field to read.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      out.append(b.substr(at, 2));
      at += 2;
      continue;
    }
    if (marker == 0xD9) {
      out.append(b.substr(at, 2));
      return out;
    }
    if (at + 4 > b.size()) return std::nullopt;
    std::size_t length = bigEndian(b, at + 2, 2);
    // The length counts its own two bytes, so less than 2 is invalid; a length of 16 puts the next
    // marker 18 bytes on.
    if (length < 2 || at + 2 + length > b.size()) return std::nullopt;
    std::size_t next = at + 2 + length;
    if (marker == 0xDA) {  // start of scan: the entropy-coded data runs to the end
      out.append(b.substr(at));
      return out;
    }
    if (!droppedJpegSegment(marker)) out.append(b.substr(at, next - at));
    at = next;
  }
  return std::nullopt;
}

}  // namespace

std::string stripImageMetadata(std::string_view bytes, bool* removed) {
  std::optional<std::string> out;
  if (bytes.starts_with(kPngSignature)) {
    out = stripPng(bytes);
  } else if (bytes.size() >= 4 && bytes.starts_with("\xFF\xD8\xFF")) {
    out = stripJpeg(bytes);
  }
  if (!out) out.emplace(bytes);
  // The walkers only leave bytes out, so a different size means that something was removed.
  if (removed != nullptr) *removed = out->size() != bytes.size();
  return std::move(*out);
}

}  // namespace ordavix::docs
