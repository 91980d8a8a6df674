// Pattern search: characters, literals and Oniguruma expressions.
#include "lexwire-src/lexwire/pattern.h"

#include <oniguruma.h>

#include <mutex>

#include "internal/base/error.h"
#include "internal/base/unicode.h"

namespace ordavix::lexwire {

namespace {
// Oniguruma must not create or free expressions on several threads at once
// (searching one compiled expression from many threads is fine).
std::mutex& CompileMutex() {
  // A function-local static is built on first use, and the language makes that step thread-safe,
  // so a pattern can be compiled even while other globals are still being set up.
  static std::mutex m;
  return m;
}
}  // namespace

struct Pattern::Onig {
  regex_t* reg = nullptr;
  // Runs when the last Pattern copy sharing the expression goes away, on whichever thread that is,
  // hence the lock. No caller may hold CompileMutex at that point, as it is not recursive.
  ~Onig() {
    std::lock_guard lock(CompileMutex());
    if (reg) onig_free(reg);
  }
};

namespace {

// Runs the library set-up once per process. Threads that arrive during it wait in call_once until
// it is done.
void InitOnig() {
  static std::once_flag once;
  std::call_once(once, [] {
    OnigEncoding encs[] = {ONIG_ENCODING_UTF8};
    onig_initialize(encs, 1);
  });
}

// Owns the match region for one search loop. The 1 passed to onig_region_free releases the struct
// itself as well as its arrays.
struct Region {
  OnigRegion* r = onig_region_new();
  ~Region() { onig_region_free(r, 1); }
};

}  // namespace

Pattern Pattern::Regex(const std::string& pattern) {
  InitOnig();
  auto onig = std::make_shared<Onig>();
  OnigErrorInfo einfo;
  const auto* p = reinterpret_cast<const OnigUChar*>(pattern.data());
  // Declared after `onig`, so during unwinding it is released before ~Onig, which locks the same
  // mutex.
  std::unique_lock lock(CompileMutex());
  int rc = onig_new(&onig->reg, p, p + pattern.size(), ONIG_OPTION_NONE, ONIG_ENCODING_UTF8, ONIG_SYNTAX_RUBY,
                    &einfo);
  if (rc != ONIG_NORMAL) {
    OnigUChar buf[ONIG_MAX_ERROR_MESSAGE_LEN];
    onig_error_code_to_str(buf, rc, &einfo);
    // A null pointer makes ~Onig skip onig_free for an expression that was never built.
    onig->reg = nullptr;
    lock.unlock();
    throw Error("invalid pattern '" + pattern + "': " + reinterpret_cast<char*>(buf));
  }
  Pattern out;
  out.kind_ = Kind::Regex;
  out.regex_ = std::move(onig);
  return out;
}

Pattern Pattern::Literal(std::string text) {
  Pattern out;
  out.kind_ = Kind::Literal;
  out.literal_ = std::move(text);
  return out;
}

Pattern Pattern::Char(std::function<bool(char32_t)> test) {
  Pattern out;
  out.kind_ = Kind::Char;
  out.test_ = std::move(test);
  return out;
}

std::vector<Piece> Pattern::Find(std::string_view s, bool invert) const {
  std::vector<Piece> pieces;
  // The kind-specific searches would return no pieces or differ by kind here, so empty text is
  // settled up front. The flag equals `invert` because the swap below is not reached.
  if (s.empty()) {
    pieces.push_back({{0, 0}, invert});
    return pieces;
  }
  switch (kind_) {
    case Kind::Regex:
      pieces = findRegex(s);
      break;
    case Kind::Literal:
      pieces = findLiteral(s);
      break;
    case Kind::Char:
      pieces = findChar(s);
      break;
  }
  if (invert)
    for (Piece& p : pieces) p.match = !p.match;
  return pieces;
}

// Successive matches; an empty match right after the previous match is
// skipped by moving one character on.
std::vector<Piece> Pattern::findRegex(std::string_view s) const {
  std::vector<Piece> pieces;
  Region region;
  const auto* str = reinterpret_cast<const OnigUChar*>(s.data());
  const OnigUChar* end = str + s.size();
  size_t prev = 0;
  size_t searchFrom = 0;
  bool haveLast = false;
  size_t lastMatchEnd = 0;
  while (searchFrom <= s.size()) {
    onig_region_clear(region.r);
    // The string start stays at `str` while only the search position moves, so look-behind and
    // anchors still see the text before searchFrom.
    int rc = onig_search(regex_->reg, str, end, str + searchFrom, end, region.r, ONIG_OPTION_NONE);
    if (rc < 0) break;
    auto ms = static_cast<size_t>(region.r->beg[0]);
    auto me = static_cast<size_t>(region.r->end[0]);
    // This keeps the loop moving on empty matches. With "x*" on "ab" the empty match at 0 is
    // recorded, the next search finds it again, and searchFrom steps to 1, then likewise to 2,
    // where the loop ends. The step is a whole character, so a search never starts inside a UTF-8
    // sequence.
    if (ms == me && haveLast && lastMatchEnd == me) {
      if (searchFrom >= s.size()) break;
      const size_t len = unicode::DecodeAt(s, searchFrom).len;
      searchFrom += len;
      continue;
    }
    searchFrom = me;
    haveLast = true;
    lastMatchEnd = me;
    // The gap since the last match becomes a non-match piece. It is left out when two matches
    // touch, so non-match pieces are never empty here.
    if (prev != ms) pieces.push_back({{prev, ms}, false});
    pieces.push_back({{ms, me}, true});
    prev = me;
  }
  if (prev != s.size()) pieces.push_back({{prev, s.size()}, false});
  return pieces;
}

std::vector<Piece> Pattern::findLiteral(std::string_view s) const {
  std::vector<Piece> pieces;
  // Searching for an empty string would succeed at the same place forever, so an empty literal
  // counts as matching nowhere.
  if (literal_.empty()) {
    pieces.push_back({{0, s.size()}, false});
    return pieces;
  }
  size_t prev = 0;
  // The search resumes after the match, so matches never overlap: "aa" in "aaa" gives the match
  // [0, 2) and the non-match [2, 3).
  for (size_t at = s.find(literal_); at != std::string_view::npos; at = s.find(literal_, prev)) {
    if (prev != at) pieces.push_back({{prev, at}, false});
    pieces.push_back({{at, at + literal_.size()}, true});
    prev = at + literal_.size();
  }
  if (prev != s.size()) pieces.push_back({{prev, s.size()}, false});
  return pieces;
}

std::vector<Piece> Pattern::findChar(std::string_view s) const {
  std::vector<Piece> pieces;
  size_t last = 0;
  for (size_t i = 0; i < s.size();) {
    const unicode::Decoded decoded = unicode::DecodeAt(s, i);
    const size_t len = decoded.len;
    const char32_t c = decoded.cp;
    // Each matching character becomes a piece of its own, even beside another match. Joining
    // neighbours is left to the split behavior applied later.
    if (test_(c)) {
      if (last < i) pieces.push_back({{last, i}, false});
      pieces.push_back({{i, i + len}, true});
      last = i + len;
    }
    i += len;
  }
  if (last < s.size()) pieces.push_back({{last, s.size()}, false});
  return pieces;
}

}  // namespace ordavix::lexwire
