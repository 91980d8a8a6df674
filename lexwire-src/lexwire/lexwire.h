/* lexwire: a tokenizer for "tokenizer.json" definitions behind a C interface.
 *
 * The library reads a tokenizer.json file (Unigram model with its
 * normalizers, pre-tokenizers, added tokens and post-processor) and turns
 * UTF-8 text into token ids, byte offsets and masks.
 *
 *   char* err = NULL;
 *   lexwire_tokenizer* t = lexwire_from_file("tokenizer.json", &err);
 *   if (!t) { fprintf(stderr, "%s\n", err); lexwire_free_string(err); return; }
 *   lexwire_encode_options o = {0};
 *   o.add_special_tokens = 1; o.return_offsets = 1;
 *   lexwire_buffer b = lexwire_encode_len(t, text, text_len, &o);
 *   for (size_t i = 0; i < b.len; i++) use(b.ids[i], b.offsets[2*i], b.offsets[2*i+1]);
 *   lexwire_free_buffer(b);
 *   lexwire_free_tokenizer(t);
 *
 * Ownership: every buffer, error text and decoded text returned here belongs
 * to the caller until it is handed back to the matching lexwire_free_*
 * function; token texts belong to their buffer. No C++ exception ever leaves
 * these functions: failures are null results, all-zero buffers or error texts.
 *
 * Offsets are byte offsets into the text exactly as passed (invalid UTF-8
 * included: such bytes are tokenized as U+FFFD, but offsets still count the
 * caller's bytes).
 *
 * Thread-safety: encode, decode and vocab_size only read the tokenizer and
 * may run at the same time on one handle; lexwire_free_tokenizer must not
 * overlap any other call on that handle. There is no global state.
 */
#ifndef ORDAVIX_LEXWIRE_H
#define ORDAVIX_LEXWIRE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct lexwire_tokenizer lexwire_tokenizer;

/* Six one-byte flags; all zero means ids only, without special tokens. */
typedef struct lexwire_encode_options {
  bool add_special_tokens;         /* let the post-processor add its special tokens */
  bool return_type_ids;            /* fill type_ids */
  bool return_tokens;              /* fill tokens */
  bool return_special_tokens_mask; /* fill special_tokens_mask */
  bool return_attention_mask;      /* fill attention_mask */
  bool return_offsets;             /* fill offsets */
} lexwire_encode_options;

/* One encoding. Every non-null array has len elements (offsets 2 x len:
 * start then end of each token, half-open byte offsets). A successful
 * encoding always has a non-null ids, even when len is 0; an all-zero buffer
 * means nothing was encoded (null handle or text, or a failed encoding). */
typedef struct lexwire_buffer {
  uint32_t* ids;
  uint32_t* type_ids;
  uint32_t* special_tokens_mask;
  uint32_t* attention_mask;
  char** tokens;
  size_t* offsets;
  size_t len;
} lexwire_buffer;

/* Options applied to a tokenizer loaded from bytes. */
typedef struct lexwire_tokenizer_options {
  bool encode_special_tokens; /* treat special-token texts in the input as plain text */
} lexwire_tokenizer_options;

/* Loads a tokenizer.json file. On failure returns null and, when error is not
 * null, stores a new error text there ("Config path is null", "Invalid UTF-8
 * in config path: ...", "Failed to load tokenizer from file '<path>': ..."),
 * to be released with lexwire_free_string. */
lexwire_tokenizer* lexwire_from_file(const char* path, char** error);

/* Loads a definition held in memory ("Bytes pointer is null", "Failed to
 * create tokenizer from bytes: ..."). options may be null. */
lexwire_tokenizer* lexwire_from_bytes(const char* data, uint32_t len,
                                      const lexwire_tokenizer_options* options, char** error);

/* As lexwire_from_bytes, then truncation to max_length tokens; direction 0
 * cuts at the right, 1 at the left ("Invalid truncation direction: N"). */
lexwire_tokenizer* lexwire_from_bytes_with_truncation(const char* data, uint32_t len, size_t max_length,
                                                      uint8_t direction, char** error);

/* Encodes the NUL-terminated text (the text stops at its first NUL byte). */
lexwire_buffer lexwire_encode(const lexwire_tokenizer* tokenizer, const char* text,
                              const lexwire_encode_options* options);

/* Encodes len bytes at text; NUL bytes are part of the text. */
lexwire_buffer lexwire_encode_len(const lexwire_tokenizer* tokenizer, const char* text, size_t len,
                                  const lexwire_encode_options* options);

/* The text of count ids (special tokens left out when skip_special_tokens),
 * or null on failure or when the text would hold a NUL byte. */
char* lexwire_decode(const lexwire_tokenizer* tokenizer, const uint32_t* ids, uint32_t count,
                     bool skip_special_tokens);

/* The vocabulary size including added tokens; 0 for a null handle. */
uint32_t lexwire_vocab_size(const lexwire_tokenizer* tokenizer);

/* Releases every array of a buffer returned by lexwire_encode*, once. */
void lexwire_free_buffer(lexwire_buffer buffer);
/* Releases an error or decoded text; null is ignored. */
void lexwire_free_string(char* s);
/* Releases a tokenizer; null is ignored. */
void lexwire_free_tokenizer(lexwire_tokenizer* tokenizer);

/* A constant text: "1.26.0". */
const char* lexwire_version(void);

#ifdef __cplusplus
}
#endif

#endif /* ORDAVIX_LEXWIRE_H */
