// The engine's tokenizer wrapper over the binding's calling side.
#include "internal/pii/tokenizer.h"

#include <mutex>

namespace ordavix::pii {

std::unique_ptr<Tokenizer> LoadTokenizer(const std::string& path) {
  try {
    return std::make_unique<Tokenizer>(lexwire::Tokenizer::FromFile(path));
  } catch (const Error& e) {
    // The path goes into the message; exceptions other than Error pass through unchanged.
    throw Error::Wrap("load tokenizer " + path, e);
  }
}

void Tokenizer::Close() {
  // The exclusive lock waits until every encoding has released its shared lock, so the inner
  // tokenizer is not closed under a running one.
  std::unique_lock lock(mu_);
  inner_.Close();
}

std::vector<uint32_t> Tokenizer::EncodeNoSpecials(std::string_view text) const {
  std::shared_lock lock(mu_);
  // Tested under the lock, so Close cannot come between this test and the encoding.
  if (!inner_.IsOpen()) return {};
  return inner_.EncodeErr(text, false).ids;
}

ClassEncoding Tokenizer::EncodeForClassification(std::string_view text) const {
  std::shared_lock lock(mu_);
  ClassEncoding out;
  if (!inner_.IsOpen()) return out;
  lexwire::Encoding e =
      inner_.EncodeWithOptionsErr(text, true,
                                  {lexwire::WithReturnOffsets(), lexwire::WithReturnAttentionMask(),
                                   lexwire::WithReturnSpecialTokensMask()});
  size_t n = e.IDs.size();
  out.IDs.reserve(n);
  out.AttentionMask.reserve(n);
  out.Tokens.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    out.IDs.push_back(static_cast<int64_t>(e.IDs[i]));
    out.AttentionMask.push_back(i < e.AttentionMask.size() ? static_cast<int64_t>(e.AttentionMask[i]) : 1);
    ClassToken t;
    t.ID = static_cast<int64_t>(e.IDs[i]);
    // Without an offset entry the token keeps its default range 0, 0, so the lists stay equally
    // long even if the binding returns fewer offsets than ids.
    if (i < e.Offsets.size()) {
      t.Start = static_cast<int64_t>(e.Offsets[i].Start);
      t.End = static_cast<int64_t>(e.Offsets[i].End);
    }
    t.Special = i < e.SpecialTokensMask.size() && e.SpecialTokensMask[i] == 1;
    out.Tokens.push_back(t);
  }
  return out;
}

uint32_t Tokenizer::TokenID(std::string_view text) const {
  std::vector<uint32_t> ids = EncodeNoSpecials(text);
  // No id, several ids and a closed tokenizer all end in 0.
  return ids.size() == 1 ? ids[0] : 0;
}

}  // namespace ordavix::pii
