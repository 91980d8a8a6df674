// normaliseWord: the form in which a word is looked up in the rule word lists.
//
//   normaliseWord("Dr.")        // "dr"
//   normaliseWord("(Rossi),")   // "rossi"
//   normaliseWord("l\u2019avv") // "l'avv"
//
// Trims punctuation and quotation marks from both ends, lower-cases the rest
// (simple Unicode lower case) and turns curly single quotes into the ASCII
// apostrophe. Guillemets are not trimmed. Pure; thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace ordavix::pii {

std::string normaliseWord(std::string_view word);

// Whether cp is one of the characters normaliseWord trims from the ends.
bool isNormaliseTrimChar(char32_t cp);

}  // namespace ordavix::pii
