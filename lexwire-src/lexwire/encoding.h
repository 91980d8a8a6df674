// One encoding inside the engine, and the truncation and padding a
// tokenizer.json may ask for. Offsets are byte offsets into the caller's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lexwire-src/lexwire/normalized.h"

namespace ordavix::lexwire {

struct Encoding {
  std::vector<uint32_t> ids;
  std::vector<uint32_t> typeIds;
  std::vector<std::string> tokens;
  std::vector<Range> offsets;
  std::vector<uint32_t> specialTokensMask;
  std::vector<uint32_t> attentionMask;

  size_t size() const { return ids.size(); }
  // Appends one token.
  void Push(uint32_t id, uint32_t typeId, std::string token, Range offset, uint32_t special,
            uint32_t attention);
  void Append(const Encoding& other);
};

enum class Direction { Right, Left };

struct Truncation {
  size_t maxLength = 0;
  size_t stride = 0;
  Direction direction = Direction::Right;
  bool onlySecond = false;  // strategy "OnlySecond": fails on a single sequence
};

struct Padding {
  std::optional<size_t> fixed;  // none: "BatchLongest" (a single encoding pads to its own length)
  Direction direction = Direction::Right;
  std::optional<size_t> multipleOf;
  uint32_t padId = 0;
  uint32_t padTypeId = 0;
  std::string padToken = "[PAD]";
};

// Keeps at most maxLength tokens (from the start or the end).
void Truncate(Encoding& e, size_t maxLength, Direction direction);
void Pad(Encoding& e, const Padding& p);

}  // namespace ordavix::lexwire
