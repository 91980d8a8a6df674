// Patterns of the pipeline: a character test, a literal string or an
// Oniguruma regular expression (the syntax tokenizer.json files are written
// in), each turned into the alternating match / non-match pieces of a text.
//
//   Pattern p = Pattern::Regex(" {2,}");          // throws Error on a bad pattern
//   std::vector<Piece> pieces = p.Find(text);     // covers text, in order
//
// Compiled patterns are read-only and may be shared by threads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lexwire-src/lexwire/normalized.h"

namespace ordavix::lexwire {

class Pattern {
 public:
  static Pattern Regex(const std::string& pattern);
  static Pattern Literal(std::string text);
  static Pattern Char(std::function<bool(char32_t)> test);

  // Match and non-match pieces covering `s` in order; an empty text gives
  // one empty non-match piece. With `invert`, matches and non-matches swap.
  std::vector<Piece> Find(std::string_view s, bool invert = false) const;

 private:
  struct Onig;
  std::shared_ptr<const Onig> regex_;
  std::string literal_;
  std::function<bool(char32_t)> test_;
  enum class Kind { Regex, Literal, Char } kind_ = Kind::Literal;

  std::vector<Piece> findRegex(std::string_view s) const;
  std::vector<Piece> findLiteral(std::string_view s) const;
  std::vector<Piece> findChar(std::string_view s) const;
};

}  // namespace ordavix::lexwire
