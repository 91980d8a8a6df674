// The calling side of the lexwire binding: a move-only C++ owner of one
// native tokenizer, and copies of its results.
//
//   auto t = lexwire::Tokenizer::FromFile(dir + "/tokenizer.json");   // throws Error
//   Encoding e = t.EncodeWithOptions(text, true,
//       {WithReturnOffsets(), WithReturnAttentionMask(), WithReturnSpecialTokensMask()});
//   for (size_t i = 0; i < e.IDs.size(); ++i) use(e.IDs[i], e.Offsets[i].Start, e.Offsets[i].End);
//   t.Close();
//
// Every native allocation made by a call (result buffer, error text, decoded
// text) is copied and released before the call returns. Offsets are byte
// offsets into the text as passed; a NUL byte is part of the text.
//
// Thread-safety: encode, decode and VocabSize may run at the same time on one
// Tokenizer; Close (and moving or destroying) must not overlap any other call.
// The Tokenizer has no lock of its own: its users provide that.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/base/error.h"

struct lexwire_tokenizer;

namespace ordavix::lexwire {

// The same layout and meaning as the native lexwire_encode_options record.
struct encodeOpts {
  bool AddSpecialTokens = false;
  bool ReturnTypeIDs = false;
  bool ReturnTokens = false;
  bool ReturnSpecialTokensMask = false;
  bool ReturnAttentionMask = false;
  bool ReturnOffsets = false;
};

// Changes an encodeOpts in place.
using EncodeOption = void (*)(encodeOpts&);
EncodeOption WithReturnOffsets();
EncodeOption WithReturnAttentionMask();
EncodeOption WithReturnSpecialTokensMask();

// Half-open byte offsets into the encoded text.
struct Offset {
  uint64_t Start = 0;
  uint64_t End = 0;
  friend bool operator==(const Offset&, const Offset&) = default;
};

// Every list but IDs is empty unless asked for; present lists are as long as IDs.
struct Encoding {
  std::vector<uint32_t> IDs;
  std::vector<uint32_t> TypeIDs;
  std::vector<uint32_t> SpecialTokensMask;  // 1 marks a special token
  std::vector<uint32_t> AttentionMask;
  std::vector<std::string> Tokens;
  std::vector<Offset> Offsets;
};

struct IdsAndTokens {
  std::vector<uint32_t> ids;
  std::vector<std::string> tokens;
};

// The files of a published tokenizer folder; nothing reads this table.
struct TokenizerFile {
  std::string_view name;
  bool required;
};
inline constexpr TokenizerFile kTokenizerFiles[] = {
    {"tokenizer.json", true},           {"vocab.txt", false},         {"merges.txt", false},
    {"special_tokens_map.json", false}, {"added_tokens.json", false},
};

class Tokenizer {
 public:
  Tokenizer() = default;  // closed
  ~Tokenizer();
  Tokenizer(Tokenizer&& other) noexcept;
  Tokenizer& operator=(Tokenizer&& other) noexcept;
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  // Loads a tokenizer.json file. Throws Error with the native side's message
  // ("Failed to load tokenizer from file '<path>': ..."), or "failed to create
  // tokenizer from file" when it gave none.
  static Tokenizer FromFile(const std::string& path);

  // Releases the native tokenizer; later calls see a closed tokenizer. Never fails.
  void Close() noexcept;
  bool IsOpen() const noexcept { return tokenizer_ != nullptr; }

  // Ids and token texts; empty when closed or when encoding failed.
  IdsAndTokens Encode(std::string_view text, bool addSpecialTokens) const;
  // As Encode, but throws Error "tokenizer is nil or closed" or "failed to encode input".
  IdsAndTokens EncodeErr(std::string_view text, bool addSpecialTokens) const;
  // The fields the options ask for (IDs always); empty when closed or failed.
  Encoding EncodeWithOptions(std::string_view text, bool addSpecialTokens,
                             std::initializer_list<EncodeOption> options = {}) const;
  // As EncodeWithOptions, but throws Error like EncodeErr.
  Encoding EncodeWithOptionsErr(std::string_view text, bool addSpecialTokens,
                                std::initializer_list<EncodeOption> options = {}) const;

  // The text of the ids; "" when closed or failed.
  std::string Decode(const std::vector<uint32_t>& ids, bool skipSpecialTokens) const;
  // Throws Error "tokenizer is nil or closed" or "failed to decode token IDs".
  std::string DecodeErr(const std::vector<uint32_t>& ids, bool skipSpecialTokens) const;

  // Vocabulary size including added tokens; 0 when closed.
  uint32_t VocabSize() const noexcept;

 private:
  explicit Tokenizer(lexwire_tokenizer* t) : tokenizer_(t) {}
  struct Result;
  Result encode(std::string_view text, const encodeOpts& opts) const;

  lexwire_tokenizer* tokenizer_ = nullptr;
};

}  // namespace ordavix::lexwire
