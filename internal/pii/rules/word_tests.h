// Word tests of the false-positive filter: splitting a phrase into words,
// noise words at either end, generic role phrases, form-field labels,
// all-caps headings, lower-case phrases and sentence starts.
//
//   std::vector<WordSpan> w = fieldSpans("Il ricorrente Mario");   // {0,2} {3,13} {14,19}
//   std::size_t k = trimLeadingNoise("der Kläger Hans Muster");    // where the name starts
//   if (isAllLowercase("la società anonima")) ...
//
// A word is a maximal run of characters other than Unicode white space.
// Upper-case, lower-case and letter are the categories Lu, Ll and L; an
// invalid byte decodes as U+FFFD, which is none of them. Word-list lookups
// use normaliseWord first. Offsets and lengths are byte offsets into the
// argument. Pure functions over the read-only rule tables; thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "internal/pii/entity.h"

namespace ordavix::pii {

struct WordSpan {
  std::size_t start = 0;  // byte offsets into the split text
  std::size_t end = 0;
  friend bool operator==(const WordSpan&, const WordSpan&) = default;
};

// The words of text (split at Unicode white space) with their positions.
std::vector<WordSpan> fieldSpans(std::string_view text);
// The words of text as views into it.
std::vector<std::string_view> fieldWords(std::string_view text);
std::size_t countWords(std::string_view text);

// The most words a name-like entity holds; the filter drops longer ones.
inline constexpr std::size_t kMaxNameWords = 12;

// The first character of s is upper-case (false for an empty s).
bool startsUpper(std::string_view s);
// Number of characters (code points; an invalid byte counts as one).
std::size_t charCount(std::string_view s);

// Strips the first elided article prefix (dell', l', d', ...) from the
// lower-cased word; the lower-cased word itself when none matches.
std::string stripElidedArticle(std::string_view word);

bool hasNonLetter(std::string_view text);
// No letter and no digit (an empty text counts).
bool isOnlyPunctuation(std::string_view text);
// A lower-case character directly followed by an upper-case one.
bool hasCamelCase(std::string_view text);
// Decided by the first word that is not an article, pronoun or stop word.
bool isAllLowercase(std::string_view phrase);
// pos (byte offset) follows a sentence end (. ! ? : ;) or the text's start,
// with only spaces, tabs and line breaks between.
bool isSentenceStart(int64_t pos, std::string_view text);

// Byte offset where the name starts after leading noise words; 0 when none.
std::size_t trimLeadingNoise(std::string_view text);
// Byte length of the name before trailing noise words; text.size() when none.
std::size_t trimTrailingNoise(std::string_view text);
// The text without its leading article, pronoun and stop words, the rest
// joined by single spaces; unchanged when none or all are such words.
std::string stripLeadingNoise(std::string_view text);
// The text without a trailing run of ":_–—-. \t", trimmed; "" when that
// leaves nothing or changes nothing.
std::string stripFormFieldLabel(std::string_view text);

bool isLikelyGenericRolePhrase(std::string_view phrase);
bool allWordsAreNoise(std::string_view phrase);
// The whole phrase (trimmed, any case) is a known Swiss or US organisation name.
bool isKnownCanonicalOrg(std::string_view phrase);

// The lower-case words of one text, for the heading-word test. Built on the
// first question; one instance serves one text and one thread.
class LowercaseWordIndex {
 public:
  explicit LowercaseWordIndex(std::string_view text) : text_(text) {}
  // Whether a word of the text, trimmed of punctuation, has at least one
  // lower-case and no upper-case letter and equals word under case folding.
  bool hasLowercaseForm(std::string_view word);

 private:
  std::string_view text_;
  bool built_ = false;
  std::unordered_set<std::string> folded_;
};

// A single all-caps word of 4+ letters on a short all-caps line that the
// text writes in lower case elsewhere.
bool isAllCapsHeadingWord(std::string_view text, const Entity& e);
bool isAllCapsHeadingWord(std::string_view text, const Entity& e, LowercaseWordIndex& index);

}  // namespace ordavix::pii
