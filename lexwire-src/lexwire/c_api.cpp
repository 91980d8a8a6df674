// The C interface: every entry point converts results to plain records and
// catches everything, so that no exception crosses into the caller.
#include <malloc.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "internal/base/error.h"
#include "internal/base/unicode.h"
#include "lexwire-src/lexwire/engine.h"
#include "lexwire-src/lexwire/lexwire.h"

// The handle callers hold; it owns the engine, so deleting the handle destroys both.
struct lexwire_tokenizer {
  std::unique_ptr<ordavix::lexwire::Engine> engine;
};

namespace {

using ordavix::lexwire::Engine;

// ids of a successful encoding without tokens: not null, owns nothing.
uint32_t kNoIds[1] = {0};

char* NewString(std::string_view s) {
  // Allocated with malloc because lexwire_free_string releases it with free. Returns null when
  // memory runs out.
  auto* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (!p) return nullptr;
  std::memcpy(p, s.data(), s.size());
  p[s.size()] = '\0';
  return p;
}

void SetError(char** error, std::string_view message) {
  // Callers may pass null if they don't want the message. Otherwise they own the string and
  // release it with lexwire_free_string.
  if (error) *error = NewString(message);
}

// Describes the first invalid sequence as "invalid utf-8 sequence of N bytes from index I".
std::string Utf8Problem(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    ordavix::unicode::Decoded d = ordavix::unicode::DecodeAt(s, i);
    if (!d.valid) {
      return "invalid utf-8 sequence of 1 bytes from index " + std::to_string(i);
    }
    i += d.len;
  }
  // An empty result means the text is valid; lexwire_from_file relies on that.
  return {};
}

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Saved at once, since the calls that build the message may change errno. On Linux a missing
    // file gives "No such file or directory (os error 2)".
    int err = errno;
    throw ordavix::Error(std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")");
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw ordavix::Error("read failed");
  return std::move(ss).str();
}

template <typename T>
T* Copy(const std::vector<T>& v) {
  auto* p = static_cast<T*>(std::malloc(v.size() * sizeof(T)));
  if (!p) throw std::bad_alloc();
  std::memcpy(p, v.data(), v.size() * sizeof(T));
  return p;
}

// The token text as a C string, each NUL byte written as U+FFFD.
char* TokenText(const std::string& t) {
  // A C string ends at its first NUL, so "a", NUL, "b" would lose its tail. It becomes five bytes
  // instead: "a", the three bytes of U+FFFD, "b".
  if (t.find('\0') == std::string::npos) return NewString(t);
  std::string s;
  for (char c : t) {
    if (c == '\0')
      s += "\xEF\xBF\xBD";
    else
      s += c;
  }
  return NewString(s);
}

lexwire_buffer Fill(const ordavix::lexwire::Encoding& e, const lexwire_encode_options& o) {
  lexwire_buffer b{};
  size_t n = e.size();
  if (n == 0) {
    // A non-null ids pointer with len 0 tells an empty encoding apart from a failure, where ids is
    // null too.
    b.ids = kNoIds;
    return b;
  }
  try {
    // Set before the first copy, because lexwire_free_buffer does nothing when len is 0 and a
    // failure further down would then leak the arrays already made.
    b.len = n;
    b.ids = Copy(e.ids);
    if (o.return_type_ids) b.type_ids = Copy(e.typeIds);
    if (o.return_special_tokens_mask) b.special_tokens_mask = Copy(e.specialTokensMask);
    if (o.return_attention_mask) b.attention_mask = Copy(e.attentionMask);
    if (o.return_offsets) {
      // Start and end are laid out in pairs: token 3 has its start at index 6 and its end at index
      // 7.
      std::vector<size_t> flat(2 * n);
      for (size_t i = 0; i < n; ++i) {
        flat[2 * i] = e.offsets[i].start;
        flat[2 * i + 1] = e.offsets[i].end;
      }
      b.offsets = Copy(flat);
    }
    if (o.return_tokens) {
      // calloc leaves the unfilled entries null, so the clean-up can pass all n to free even if a
      // token text fails halfway.
      b.tokens = static_cast<char**>(std::calloc(n, sizeof(char*)));
      if (!b.tokens) throw std::bad_alloc();
      for (size_t i = 0; i < n; ++i) {
        b.tokens[i] = TokenText(e.tokens[i]);
        if (!b.tokens[i]) throw std::bad_alloc();
      }
    }
  } catch (...) {
    // Arrays not yet allocated are still null from the zero initialisation, so a half-filled
    // buffer can be released like a full one.
    lexwire_free_buffer(b);
    return lexwire_buffer{};
  }
  return b;
}

// Shared by both loaders that take bytes. Every failure ends in a null return plus a message, and
// no exception leaves it.
lexwire_tokenizer* FromBytes(const char* data, uint32_t len, char** error) {
  if (!data) {
    SetError(error, "Bytes pointer is null");
    return nullptr;
  }
  try {
    auto t = new lexwire_tokenizer{Engine::FromJson(std::string_view(data, len))};
    return t;
  } catch (const std::exception& e) {
    SetError(error, std::string("Failed to create tokenizer from bytes: ") + e.what());
  } catch (...) {
    SetError(error, "Failed to create tokenizer from bytes: unknown failure");
  }
  return nullptr;
}

}  // namespace

extern "C" {

lexwire_tokenizer* lexwire_from_file(const char* path, char** error) {
  if (!path) {
    SetError(error, "Config path is null");
    return nullptr;
  }
  std::string_view p(path);
  // The path is checked before the file is opened, so a malformed one gets its own message with
  // the byte index and not an operating system error.
  if (std::string problem = Utf8Problem(p); !problem.empty()) {
    SetError(error, "Invalid UTF-8 in config path: " + problem);
    return nullptr;
  }
  try {
    auto t = new lexwire_tokenizer{Engine::FromJson(ReadFile(path))};
    // Loading a large vocabulary frees much more than it keeps: give the
    // freed heap back instead of holding it for the process's lifetime.
    malloc_trim(0);
    return t;
  } catch (const std::exception& e) {
    SetError(error, "Failed to load tokenizer from file '" + std::string(p) + "': " + e.what());
  } catch (...) {
    SetError(error, "Failed to load tokenizer from file '" + std::string(p) + "': unknown failure");
  }
  return nullptr;
}

lexwire_tokenizer* lexwire_from_bytes(const char* data, uint32_t len,
                                      const lexwire_tokenizer_options* options, char** error) {
  lexwire_tokenizer* t = FromBytes(data, len, error);
  // Null options leave the engine's own setting untouched.
  if (t && options) t->engine->SetEncodeSpecialTokens(options->encode_special_tokens);
  return t;
}

lexwire_tokenizer* lexwire_from_bytes_with_truncation(const char* data, uint32_t len, size_t max_length,
                                                      uint8_t direction, char** error) {
  // Checked before the costly load. With null data the check is skipped, so that the caller gets
  // the null pointer message from FromBytes.
  if (data && direction > 1) {
    SetError(error, "Invalid truncation direction: " + std::to_string(direction));
    return nullptr;
  }
  lexwire_tokenizer* t = FromBytes(data, len, error);
  if (!t) return nullptr;
  ordavix::lexwire::Truncation tr;
  tr.maxLength = max_length;
  tr.direction = direction == 0 ? ordavix::lexwire::Direction::Right : ordavix::lexwire::Direction::Left;
  size_t added = t->engine->AddedTokens();
  // The comparison keeps the unsigned subtraction from wrapping: 512 with 2 added tokens leaves
  // 510, while 2 with 3 added tokens gives 0 and is refused below.
  size_t effective = max_length > added ? max_length - added : 0;
  if (effective == 0) {
    SetError(error,
             "Failed to set truncation parameters: tokenizer stride set to 0, which is greater than or "
             "equal to its effective max length of " +
                 std::to_string(effective) + " (= " + std::to_string(max_length) + " original max length - " +
                 std::to_string(added) + " added special tokens), ");
    // The caller receives null and so has no handle to free; the loaded tokenizer has to go here.
    delete t;
    return nullptr;
  }
  t->engine->SetTruncation(tr);
  return t;
}

lexwire_buffer lexwire_encode_len(const lexwire_tokenizer* tokenizer, const char* text, size_t len,
                                  const lexwire_encode_options* options) {
  // A null text is refused even when len is 0; an empty input needs a non-null pointer.
  if (!tokenizer || !text || !options) return lexwire_buffer{};
  try {
    return Fill(tokenizer->engine->Encode(std::string_view(text, len), options->add_special_tokens),
                *options);
  } catch (...) {
    // The failure's text is dropped: an all-zero buffer reports it.
    return lexwire_buffer{};
  }
}

lexwire_buffer lexwire_encode(const lexwire_tokenizer* tokenizer, const char* text,
                              const lexwire_encode_options* options) {
  // Tested here because strlen on null is undefined; the other pointers are checked in
  // lexwire_encode_len.
  if (!text) return lexwire_buffer{};
  return lexwire_encode_len(tokenizer, text, std::strlen(text), options);
}

char* lexwire_decode(const lexwire_tokenizer* tokenizer, const uint32_t* ids, uint32_t count,
                     bool skip_special_tokens) {
  if (!tokenizer || !ids) return nullptr;
  try {
    std::string s = tokenizer->engine->Decode(ids, count, skip_special_tokens);
    // The result carries no length, so a text with a NUL byte inside would look cut short to the
    // caller. It is reported as null, like a failure.
    if (s.find('\0') != std::string::npos) return nullptr;
    return NewString(s);
  } catch (...) {
    return nullptr;
  }
}

uint32_t lexwire_vocab_size(const lexwire_tokenizer* tokenizer) {
  if (!tokenizer) return 0;
  return tokenizer->engine->VocabSize();
}

// Takes the buffer by value, so the caller's copy keeps its old pointers and must not be passed in
// a second time.
void lexwire_free_buffer(lexwire_buffer b) {
  if (b.len == 0) return;
  // kNoIds is a static array and must never reach free.
  if (b.ids != kNoIds) std::free(b.ids);
  std::free(b.type_ids);
  std::free(b.special_tokens_mask);
  std::free(b.attention_mask);
  std::free(b.offsets);
  if (b.tokens) {
    // The strings go first, as their addresses are stored in the array freed next. len has to be
    // unchanged since the encoding, because it gives the number of strings.
    for (size_t i = 0; i < b.len; ++i) std::free(b.tokens[i]);
    std::free(b.tokens);
  }
}

// Fits the strings from lexwire_decode and the error outputs, which come from malloc. Null is
// allowed and does nothing.
void lexwire_free_string(char* s) { std::free(s); }

void lexwire_free_tokenizer(lexwire_tokenizer* tokenizer) { delete tokenizer; }

// A string literal that lives as long as the program; it must not be given to lexwire_free_string.
const char* lexwire_version(void) { return "1.26.0"; }

}  // extern "C"
