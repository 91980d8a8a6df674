// The "Precompiled" normalizer: sentencepiece's compiled character map.
//
// The map is [u32 little-endian trie size in bytes][double-array trie of u32
// units][pool of NUL-terminated replacement strings]. A grapheme cluster
// shorter than 6 bytes is looked up whole first; otherwise, or when it has no
// entry, each of its characters is looked up on its own.
#include <cstring>
#include <string_view>

#include "internal/base/error.h"
#include "internal/base/unicode.h"
#include "lexwire-src/lexwire/normalizers.h"

namespace ordavix::lexwire {
namespace {

// Turns a base64 character map into a normalizer that rewrites text through trie lookups. The map
// is decoded once and cut into trie units and a replacement pool, which normalizing only reads.
// Normalizing walks the text cluster by cluster, gathers one entry per output character in a
// change list, and applies the whole list to the string in one step at the end. A lookup hands
// back a view into the pool, so its result is valid only while the normalizer lives.
std::string DecodeBase64(std::string_view in) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
  };
  std::string out;
  out.reserve(in.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0;
  for (char c : in) {
    // Padding and line ends are skipped wherever they stand; a space or tab is not, and throws
    // below.
    if (c == '=' || c == '\n' || c == '\r') continue;
    int v = value(c);
    if (v < 0) throw Error("precompiled_charsmap: invalid base64");
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    // "TW" gives 19 and 22, so acc is 19 * 64 + 22 = 1238 with 12 bits; shifting out the low 4
    // leaves 77, "M". Fewer than 8 bits left at the end are dropped.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

class Precompiled final : public Normalizer {
 public:
  explicit Precompiled(const std::string& blob) {
    if (blob.size() < 4) throw Error("precompiled_charsmap: too short");
    uint32_t trieBytes;
    std::memcpy(&trieBytes, blob.data(), 4);  // little-endian on every supported machine
    // The length check above keeps size() - 4 from wrapping around.
    if (trieBytes % 4 != 0 || blob.size() - 4 < trieBytes)
      throw Error("precompiled_charsmap: trie size does not fit the map");
    trie_.resize(trieBytes / 4);
    std::memcpy(trie_.data(), blob.data() + 4, trieBytes);
    pool_ = blob.substr(4 + trieBytes);
    // lookup reads trie_[0] unchecked, so an empty trie has to be refused here.
    if (trie_.empty()) throw Error("precompiled_charsmap: empty trie");
  }

  void Normalize(NormalizedString& s) const override {
    const std::string& text = s.get();
    std::vector<Change> changes;
    changes.reserve(text.size());
    bool modified = false;
    for (size_t g = 0; g < text.size();) {
      size_t gend = unicode::NextGraphemeBoundary(text, g);
      // Guarantees progress: a boundary that does not advance would loop forever.
      if (gend <= g) gend = g + 1;
      std::string_view grapheme(text.data() + g, gend - g);
      std::string_view norm;
      if (grapheme.size() < 6 && lookup(grapheme, &norm)) {
        modified = true;
        replace(changes, grapheme, norm);
      } else {
        for (size_t i = 0; i < grapheme.size();) {
          const unicode::Decoded decoded = unicode::DecodeAt(grapheme, i);
          const size_t len = decoded.len;
          const char32_t c = decoded.cp;
          std::string_view part = grapheme.substr(i, len);
          if (lookup(part, &norm)) {
            modified = true;
            replace(changes, part, norm);
          } else {
            changes.push_back({c, 0});
          }
          i += len;
        }
      }
      g = gend;
    }
    // text refers to the string being changed, so Transform must wait until the loop is done.
    // Without any match the string is left untouched.
    if (modified) s.Transform(changes, 0);
  }

 private:
  // The replacement of the shortest key that is a prefix of `key`.
  bool lookup(std::string_view key, std::string_view* out) const {
    size_t pos = 0;
    uint32_t unit = trie_[0];
    pos ^= offset(unit);
    for (char ch : key) {
      auto c = static_cast<unsigned char>(ch);
      if (c == 0) break;
      pos ^= c;
      // An XOR can lead to any index, so each step is checked before the trie is read.
      if (pos >= trie_.size()) return false;
      unit = trie_[pos];
      if (label(unit) != c) return false;
      pos ^= offset(unit);
      if (pos >= trie_.size()) return false;
      // Bit 8 says that a key ends here; the unit at the new position then holds the pool offset
      // instead of a transition.
      if ((unit >> 8) & 1) {
        size_t at = trie_[pos] & 0x7FFFFFFFu;
        if (at >= pool_.size()) return false;
        size_t end = pool_.find('\0', at);
        if (end == std::string::npos) end = pool_.size();
        *out = std::string_view(pool_).substr(at, end - at);
        return true;
      }
    }
    return false;
  }
  // Bit 9 scales the offset by 256: upper bits of 3 give 3 without it and 3 << 8 = 768 with it.
  static size_t offset(uint32_t unit) { return (unit >> 10) << ((unit & (1u << 9)) >> 6); }
  // Bit 31 stays in the label, so a unit that has it set can never equal a text byte.
  static uint32_t label(uint32_t unit) { return unit & ((1u << 31) | 0xFFu); }

  // Replacement characters keep the old ones' places; extra characters count
  // as inserted, missing ones as removed after the last replacement.
  static void replace(std::vector<Change>& changes, std::string_view oldPart, std::string_view newPart) {
    int oldCount = 0, newCount = 0;
    for (size_t i = 0; i < oldPart.size();) {
      const size_t len = unicode::DecodeAt(oldPart, i).len;
      i += len;
      ++oldCount;
    }
    for (size_t i = 0; i < newPart.size();) {
      unicode::Decoded d = unicode::DecodeAt(newPart, i);
      changes.push_back({d.cp, 0});
      i += d.len;
      ++newCount;
    }
    // One character replaced by two gives diff 1, and the last entry becomes an insertion. Three
    // replaced by one give diff -2, which goes onto that one entry.
    int diff = newCount - oldCount;
    if (diff > 0) {
      for (size_t k = 0; k < static_cast<size_t>(diff) && k < changes.size(); ++k)
        changes[changes.size() - 1 - k].change = 1;
    } else if (diff < 0 && !changes.empty()) {
      // Added rather than assigned: with an empty replacement the last entry belongs to earlier
      // text and may already carry a removal.
      changes.back().change += diff;
    }
  }

  std::vector<uint32_t> trie_;
  std::string pool_;
};

}  // namespace

std::unique_ptr<Normalizer> MakePrecompiled(const std::string& base64Charsmap) {
  return std::make_unique<Precompiled>(DecodeBase64(base64Charsmap));
}

}  // namespace ordavix::lexwire
