// The calling side: copies of native results, every native allocation
// released before returning.
#include "lexwire-src/tokenizer/tokenizer.h"

#include "lexwire-src/lexwire/lexwire.h"

namespace ordavix::lexwire {

// Wraps the native tokenizer handle in a movable class and copies native results into standard
// containers. The public encode methods check the handle, set up the options and go through one
// private encode, which makes the native call and reports failure as a flag. The plain variants
// turn a closed handle or a failure into an empty result, while those ending in Err throw.
static_assert(sizeof(encodeOpts) == sizeof(lexwire_encode_options), "same layout as the native options");

EncodeOption WithReturnOffsets() {
  return [](encodeOpts& o) { o.ReturnOffsets = true; };
}
EncodeOption WithReturnAttentionMask() {
  return [](encodeOpts& o) { o.ReturnAttentionMask = true; };
}
EncodeOption WithReturnSpecialTokensMask() {
  return [](encodeOpts& o) { o.ReturnSpecialTokensMask = true; };
}

namespace {
const char kClosed[] = "tokenizer is nil or closed";

// Owns one native buffer until destroyed.
struct Buffer {
  lexwire_buffer b{};
  // Runs on every way out of encode, also when copying throws. A copied Buffer would free the same
  // memory twice, so it stays a local.
  ~Buffer() { lexwire_free_buffer(b); }
};

std::vector<uint32_t> CopyU32(const uint32_t* p, size_t n) {
  // A null array gives an empty vector, not an error.
  return p ? std::vector<uint32_t>(p, p + n) : std::vector<uint32_t>{};
}
}  // namespace

// Keeps a failed encoding apart from one that simply has no tokens.
struct Tokenizer::Result {
  Encoding enc;
  bool failed = false;  // the native side reported a failed encoding
};

Tokenizer::~Tokenizer() { Close(); }
// The source is left with a null handle and from then on behaves as closed.
Tokenizer::Tokenizer(Tokenizer&& o) noexcept : tokenizer_(o.tokenizer_) { o.tokenizer_ = nullptr; }
Tokenizer& Tokenizer::operator=(Tokenizer&& o) noexcept {
  // Without this test a self-move would close the handle it is about to keep.
  if (this != &o) {
    Close();
    tokenizer_ = o.tokenizer_;
    o.tokenizer_ = nullptr;
  }
  return *this;
}

Tokenizer Tokenizer::FromFile(const std::string& path) {
  char* err = nullptr;
  lexwire_tokenizer* t = lexwire_from_file(path.c_str(), &err);
  if (t) return Tokenizer(t);
  if (err) {
    // The message is copied first, because the native string has to be freed before the throw.
    std::string msg(err);
    lexwire_free_string(err);
    throw Error(msg);
  }
  throw Error("failed to create tokenizer from file");
}

void Tokenizer::Close() noexcept {
  lexwire_free_tokenizer(tokenizer_);
  // Cleared so that the destructor, which calls Close again, does not free the same handle twice.
  tokenizer_ = nullptr;
}

Tokenizer::Result Tokenizer::encode(std::string_view text, const encodeOpts& opts) const {
  Result r;
  // Filled by position, so the order here must follow the fields of the native struct.
  lexwire_encode_options native{opts.AddSpecialTokens,        opts.ReturnTypeIDs,       opts.ReturnTokens,
                                opts.ReturnSpecialTokensMask, opts.ReturnAttentionMask, opts.ReturnOffsets};
  // The text goes with its length, so a NUL byte does not end it.
  Buffer buf;
  buf.b = lexwire_encode_len(tokenizer_, text.data(), text.size(), &native);
  const lexwire_buffer& b = buf.b;
  if (b.len == 0) {
    // No tokens is a failure only for non-empty text without an id array; "" with length 0 is a
    // valid empty encoding.
    r.failed = !text.empty() && b.ids == nullptr;
    return r;
  }
  size_t n = b.len;
  r.enc.IDs.assign(b.ids, b.ids + n);
  if (opts.ReturnTypeIDs) r.enc.TypeIDs = CopyU32(b.type_ids, n);
  if (opts.ReturnSpecialTokensMask) r.enc.SpecialTokensMask = CopyU32(b.special_tokens_mask, n);
  if (opts.ReturnAttentionMask) r.enc.AttentionMask = CopyU32(b.attention_mask, n);
  if (opts.ReturnTokens && b.tokens) {
    r.enc.Tokens.reserve(n);
    for (size_t i = 0; i < n; ++i) r.enc.Tokens.emplace_back(b.tokens[i]);
  }
  if (opts.ReturnOffsets && b.offsets) {
    r.enc.Offsets.reserve(n);
    // Offsets come as pairs in one flat array: token 1 has its start at index 2 and its end at
    // index 3.
    for (size_t i = 0; i < n; ++i) r.enc.Offsets.push_back({b.offsets[2 * i], b.offsets[2 * i + 1]});
  }
  return r;
}

IdsAndTokens Tokenizer::Encode(std::string_view text, bool addSpecialTokens) const {
  // The caller cannot tell a closed tokenizer, a failed encoding and an empty text apart here;
  // EncodeErr can.
  if (!tokenizer_) return {};
  encodeOpts o;
  o.AddSpecialTokens = addSpecialTokens;
  o.ReturnTokens = true;
  Result r = encode(text, o);
  return {std::move(r.enc.IDs), std::move(r.enc.Tokens)};
}

IdsAndTokens Tokenizer::EncodeErr(std::string_view text, bool addSpecialTokens) const {
  if (!tokenizer_) throw Error(kClosed);
  encodeOpts o;
  o.AddSpecialTokens = addSpecialTokens;
  o.ReturnTokens = true;
  Result r = encode(text, o);
  if (r.failed) throw Error("failed to encode input");
  return {std::move(r.enc.IDs), std::move(r.enc.Tokens)};
}

Encoding Tokenizer::EncodeWithOptions(std::string_view text, bool addSpecialTokens,
                                      std::initializer_list<EncodeOption> options) const {
  if (!tokenizer_) return {};
  encodeOpts o;
  o.AddSpecialTokens = addSpecialTokens;
  // Options run in the given order on top of the defaults and the special-token choice.
  for (EncodeOption opt : options) opt(o);
  return encode(text, o).enc;
}

Encoding Tokenizer::EncodeWithOptionsErr(std::string_view text, bool addSpecialTokens,
                                         std::initializer_list<EncodeOption> options) const {
  if (!tokenizer_) throw Error(kClosed);
  encodeOpts o;
  o.AddSpecialTokens = addSpecialTokens;
  for (EncodeOption opt : options) opt(o);
  Result r = encode(text, o);
  if (r.failed) throw Error("failed to encode input");
  // A member of a local is not moved implicitly, so without std::move the vectors would be copied.
  return std::move(r.enc);
}

std::string Tokenizer::Decode(const std::vector<uint32_t>& ids, bool skipSpecialTokens) const {
  try {
    return DecodeErr(ids, skipSpecialTokens);
  } catch (const Error&) {
    return {};
  }
}

std::string Tokenizer::DecodeErr(const std::vector<uint32_t>& ids, bool skipSpecialTokens) const {
  if (!tokenizer_) throw Error(kClosed);
  // Checked after the handle, so a closed tokenizer throws even for an empty list.
  if (ids.empty()) return {};
  char* s = lexwire_decode(tokenizer_, ids.data(), static_cast<uint32_t>(ids.size()), skipSpecialTokens);
  if (!s) throw Error("failed to decode token IDs");
  std::string out(s);
  // The native string belongs to this call and is released once its text is copied.
  lexwire_free_string(s);
  return out;
}

uint32_t Tokenizer::VocabSize() const noexcept { return lexwire_vocab_size(tokenizer_); }

}  // namespace ordavix::lexwire
