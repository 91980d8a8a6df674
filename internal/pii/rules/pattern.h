// Pattern: one compiled rule pattern (RE2 dialect, UTF-8) and the three ways
// the rules use it.
//
//   Pattern p("vinPattern", R"((?i)\bvin\b[:\s]+([A-Z0-9]{17})\b)");   // throws Error if it does not compile
//   if (p.Test(text)) ...                          // a match anywhere?
//   std::optional<Match> m = p.Find(text, from);   // first match in text[from:], which counts as a whole
//   text for (const Match& m : p.FindAll(text)) {       // successive non-overlapping matches
//     Span g1 = m.group(1);                        // unset when group 1 took no part
//   }
//   for (Span s : p.FindAllSpans(text)) ...        // the same matches, whole spans only
//
// Every offset is a byte offset into the `text` argument. Semantics are RE2's
// defaults: leftmost-first alternation, ASCII \b \d \s \w, Unicode \p{..}
// classes and (?i) simple case folding; `^`/`$` only at the ends of the
// searched text unless (?m).
//
// Thread-safety: a Pattern is immutable after construction; any number of
// threads may match with it at once. A default-constructed Pattern is empty
// and must be assigned before use (RuleTables does so at start).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
class StringPiece;
}  // namespace re2

namespace ordavix::pii {

// A half-open byte span; Start < 0 when the group did not take part.
struct Span {
  int64_t Start = -1;
  int64_t End = -1;
  bool matched() const { return Start >= 0; }
  friend bool operator==(const Span&, const Span&) = default;
};

struct Match {
  int64_t Start = 0;  // byte offset of the whole match
  int64_t End = 0;
  std::vector<Span> Groups;  // capturing groups 1..n, in order

  // Group i counted from 1 (0 is the whole match); unset when out of range.
  Span group(std::size_t i) const;
};

class Pattern {
 public:
  Pattern();
  // Compiles expr. Throws Error "pattern NAME: RE2's message" when it does not compile.
  Pattern(std::string name, std::string_view expr);
  // The same matches, with a final counted repetition of a group matched
  // group by group: RE2 then compiles the group once instead of n times,
  // which keeps patterns that repeat large Unicode classes cheap to build.
  // Since nothing follows the group, leftmost-first matching takes the
  // head's match and then each further group's own match while one follows.
  // Falls back to the whole expression when it is not of that form.
  enum class RepeatedTail { Split };
  Pattern(std::string name, std::string_view expr, RepeatedTail);
  Pattern(Pattern&&) noexcept;
  Pattern& operator=(Pattern&&) noexcept;
  ~Pattern();

  const std::string& name() const { return name_; }
  const std::string& expr() const { return expr_; }
  int groupCount() const;
  // The compiled expression (the head alone for a split pattern).
  const re2::RE2& re2() const { return *re_; }

  // Whether the pattern matches anywhere in text.
  bool Test(std::string_view text) const;
  // The first match in text[from:], searched as if that slice were the whole
  // text (its first byte is the start of text for ^ and \b). Offsets are into
  // text. from past the end gives nothing.
  std::optional<Match> Find(std::string_view text, std::size_t from = 0) const;
  // All successive non-overlapping matches from left to right (remembered
  // for the text of the TextScans in use, see text_scans.h). Each search
  // resumes at the end of the previous whole match, seeing the text before it
  // for ^ and \b. An empty match moves on by one character and is dropped
  // when it starts where the previous match ended.
  std::vector<Match> FindAll(std::string_view text) const;
  // The whole-match spans of FindAll, without the groups: several times
  // faster for a pattern that matches often, since RE2 then needs no
  // submatch engine.
  std::vector<Span> FindAllSpans(std::string_view text) const;

 private:
  // One search from pos; subs[0] the whole match, the tail included.
  bool match(re2::StringPiece text, std::size_t pos, std::vector<re2::StringPiece>& subs) const;
  std::vector<Match> findAll(std::string_view text) const;
  std::vector<Span> findAllSpans(std::string_view text) const;

  std::string name_;
  std::string expr_;
  std::unique_ptr<re2::RE2> re_;
  std::shared_ptr<const re2::RE2> tail_;  // split patterns only
  int tailRepeats_ = 0;
};

// Exposed for tests.
namespace detail {

// An expression HEAD(?:BODY){m,n} with nothing after the group, taken apart
// as HEAD followed by m copies of the group, and the group on its own (with
// the expression's leading flags) that may follow n - m more times.
struct TailSplit {
  std::string head;
  std::string tail;
  int repeats = 0;
};
// Empty when expr is not of that form (alternation at the top, a capturing
// last group, flags changed midway, no counted repetition at the end).
std::optional<TailSplit> splitRepeatedTail(std::string_view expr);

}  // namespace detail
}  // namespace ordavix::pii
