// tokenizer.json loading and encoding: the input is a definition, a NUL
// byte, and a text to encode with it.
#include <cstring>
#include <string_view>

#include "lexwire-src/lexwire/lexwire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::size_t nul = in.find('\0');
  std::string_view json = in.substr(0, nul);
  // Without a NUL the whole input is the definition and the text is empty. With one, nul + 1 is at
  // most the input size, so substr cannot throw even when the NUL is the last byte.
  std::string_view text = nul == std::string_view::npos ? std::string_view() : in.substr(nul + 1);
  char* error = nullptr;
  lexwire_tokenizer* t = lexwire_from_bytes(json.data(), static_cast<uint32_t>(json.size()), nullptr, &error);
  if (t == nullptr) {
    lexwire_free_string(error);
    return 0;
  }
  for (bool specials : {false, true}) {
    lexwire_encode_options options{};
    options.add_special_tokens = specials;
    lexwire_buffer b = lexwire_encode_len(t, text.data(), text.size(), &options);
    // A failed encode has null ids and an empty one has length 0; neither is decoded, but both
    // buffers are still released below.
    if (b.ids != nullptr && b.len > 0) {
      char* back = lexwire_decode(t, b.ids, static_cast<uint32_t>(b.len), specials);
      lexwire_free_string(back);
    }
    lexwire_free_buffer(b);
  }
  lexwire_free_tokenizer(t);
  return 0;
}
