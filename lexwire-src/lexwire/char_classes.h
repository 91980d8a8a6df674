// Character classes shared by the pipeline steps, with the meanings the
// tokenizer.json format gives them.
#pragma once

namespace ordavix::lexwire {

// A word character as Unicode regular expressions define \w: Alphabetic
// (letters, letter numbers, circled letters), marks, decimal digits,
// connector punctuation and the two joiners U+200C, U+200D.
bool IsWordChar(char32_t c);
// ASCII punctuation and symbols, or a Unicode punctuation character (P*).
bool IsPunctuationChar(char32_t c);

}  // namespace ordavix::lexwire
