// Encoding assembly, truncation and padding.
#include "lexwire-src/lexwire/encoding.h"

namespace ordavix::lexwire {

// The six vectors are parallel: index i describes the same token in each. size() looks at ids
// alone, so anything that changes one vector must change the others equally.
void Encoding::Push(uint32_t id, uint32_t typeId, std::string token, Range offset, uint32_t special,
                    uint32_t attention) {
  ids.push_back(id);
  typeIds.push_back(typeId);
  tokens.push_back(std::move(token));
  offsets.push_back(offset);
  specialTokensMask.push_back(special);
  attentionMask.push_back(attention);
}

void Encoding::Append(const Encoding& o) {
  ids.insert(ids.end(), o.ids.begin(), o.ids.end());
  typeIds.insert(typeIds.end(), o.typeIds.begin(), o.typeIds.end());
  tokens.insert(tokens.end(), o.tokens.begin(), o.tokens.end());
  offsets.insert(offsets.end(), o.offsets.begin(), o.offsets.end());
  specialTokensMask.insert(specialTokensMask.end(), o.specialTokensMask.begin(), o.specialTokensMask.end());
  attentionMask.insert(attentionMask.end(), o.attentionMask.begin(), o.attentionMask.end());
}

namespace {
// The direction names the side that loses items: of five items with n = 3, Right keeps 0 to 2 and
// Left keeps 2 to 4.
template <typename T>
void Keep(std::vector<T>& v, size_t n, Direction d) {
  if (v.size() <= n) return;
  if (d == Direction::Right) {
    v.resize(n);
  } else {
    v.erase(v.begin(), v.end() - static_cast<std::ptrdiff_t>(n));
  }
}
template <typename T>
void Fill(std::vector<T>& v, size_t n, const T& value, Direction d) {
  if (d == Direction::Right) {
    v.insert(v.end(), n, value);
  } else {
    v.insert(v.begin(), n, value);
  }
}
}  // namespace

void Truncate(Encoding& e, size_t maxLength, Direction d) {
  if (maxLength >= e.size()) return;
  Keep(e.ids, maxLength, d);
  Keep(e.typeIds, maxLength, d);
  Keep(e.tokens, maxLength, d);
  Keep(e.offsets, maxLength, d);
  Keep(e.specialTokensMask, maxLength, d);
  Keep(e.attentionMask, maxLength, d);
}

// Rounding up applies to a fixed target too: with multipleOf 8, five tokens without a fixed length
// pad to 8, and a fixed length of 10 becomes 16.
void Pad(Encoding& e, const Padding& p) {
  size_t target = p.fixed ? *p.fixed : e.size();
  if (p.multipleOf && *p.multipleOf > 0 && target % *p.multipleOf > 0)
    target += *p.multipleOf - target % *p.multipleOf;
  // An encoding already longer than the target is left whole; shortening is the job of Truncate.
  if (e.size() >= target) return;
  size_t n = target - e.size();
  Fill(e.ids, n, p.padId, p.direction);
  Fill(e.typeIds, n, p.padTypeId, p.direction);
  Fill(e.tokens, n, p.padToken, p.direction);
  // Padding has no source text, hence the empty range; the masks below flag it as special and as
  // not attended.
  Fill(e.offsets, n, Range{0, 0}, p.direction);
  Fill(e.specialTokensMask, n, 1u, p.direction);
  Fill(e.attentionMask, n, 0u, p.direction);
}

}  // namespace ordavix::lexwire
