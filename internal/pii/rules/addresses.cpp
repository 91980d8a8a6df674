#include "internal/pii/rules/addresses.h"

#include <algorithm>
#include <map>

#include "internal/base/unicode.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/span_index.h"
#include "internal/pii/tunables.h"

namespace ordavix::pii {
namespace {

constexpr std::string_view kLabel = "address";
constexpr double kScore = rule_score::kAddress;
constexpr int64_t kMinBytes = 5;  // an address is longer than this
constexpr int64_t kReach = 200;   // expansion window to either side

// Labels an address never removes (exact).
bool isAddressProtected(std::string_view label) {
  for (std::string_view p : {"date", "email", "credential", "registration number", "pin"}) {
    if (label == p) return true;
  }
  return false;
}

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
std::string_view slice(std::string_view text, int64_t from, int64_t to) {
  return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}
bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
bool cutsWord(std::string_view text, int64_t at) {
  const auto i = static_cast<std::size_t>(at);
  return wordCharBefore(text, i) && wordCharAt(text, i);
}

// The start of the word that `at` lies inside, or `at` between words.
int64_t wordStartBefore(std::string_view text, int64_t at) {
  while (at > 0 && cutsWord(text, at)) at -= static_cast<int64_t>(unicode::DecodeBefore(text, at).len);
  return at;
}
// The end of the word that `at` lies inside, or `at` between words.
int64_t wordEndAfter(std::string_view text, int64_t at) {
  while (cutsWord(text, at)) at += static_cast<int64_t>(unicode::DecodeAt(text, at).len);
  return at;
}

// The end of a place name that runs from `from` to at most `to`: after its
// last word that begins with an upper-case letter or a digit, so that the
// lower-case words of the sentence after it ("8001 Zürich seit") stay out;
// "Frankfurt am Main" and "Zürich 1" keep their last word. `from` when no
// word qualifies.
int64_t placeEnd(std::string_view text, int64_t from, int64_t to) {
  int64_t end = from;
  int64_t i = from;
  while (i < to) {
    unicode::Decoded d = unicode::DecodeAt(text, static_cast<std::size_t>(i));
    if (unicode::IsWhiteSpace(d.cp)) {
      i += static_cast<int64_t>(d.len);
      continue;
    }
    const bool counts = unicode::IsUpper(d.cp) || unicode::IsDecimalDigit(d.cp);
    while (i < to && !unicode::IsWhiteSpace(d.cp)) {
      i += static_cast<int64_t>(d.len);
      if (i < to) d = unicode::DecodeAt(text, static_cast<std::size_t>(i));
    }
    if (counts) end = std::min(i, to);
  }
  return end;
}

// Where an address candidate [start, end) must end: before the first tail
// after a comma that is no part of an address. A tail that begins with a
// lower-case letter is a word of the sentence ("…, seit 2019"), and a
// digit-led tail (postcode and town) ends at its place name.
int64_t addressEnd(std::string_view text, int64_t start, int64_t end) {
  for (int64_t q = start; q < end; ++q) {
    if (text[q] != ',') continue;
    int64_t tail = q + 1;
    while (tail < end && isSpaceOrTab(text[tail])) ++tail;
    if (tail >= end) break;
    if (unicode::IsLower(unicode::DecodeAt(text, static_cast<std::size_t>(tail)).cp)) return q;
    if (!isAsciiDigit(text[tail])) continue;
    int64_t next = q + 1;
    while (next < end && text[next] != ',') ++next;
    int64_t place = placeEnd(text, tail, next);
    if (place < next) return place;
    q = next - 1;
  }
  return end;
}

void trimAddressEnd(std::string_view text, int64_t start, int64_t& end) {
  while (start < end) {
    char c = text[end - 1];
    if (c != ' ' && c != '\t' && c != '.' && c != ',' && c != ';') break;
    --end;
  }
}

// The end of a candidate whose tail a length limit cut inside a word: a
// town that is the tail's first word ("4500 Solothurnerwaldweiler") is taken
// whole; any later word is given back with what follows it.
int64_t endAroundCutWord(std::string_view text, int64_t start, int64_t end) {
  const int64_t word = wordStartBefore(text, end);
  int64_t tail = word;
  while (tail > start && text[tail - 1] != ',') --tail;
  std::string_view before = unicode::TrimWhiteSpace(slice(text, tail, word));
  if (tail > start && std::all_of(before.begin(), before.end(), isAsciiDigit)) return wordEndAfter(text, end);
  int64_t cut = word;
  trimAddressEnd(text, start, cut);
  return cut;
}

std::vector<Entity> addressCandidates(std::string_view text) {
  const std::vector<Pattern>& patterns = ruleTables().addressPatterns;
  CandidateSpans found(text);
  for (std::size_t k = 0; k < patterns.size(); ++k) {
    const bool postcodeAndTown = k + 1 == patterns.size();
    for (const Match& m : patterns[k].FindAll(text)) {
      // No address starts or ends inside a word: a street word found after
      // an accented capital ("Österreichstrasse") takes the whole word, and
      // a tail cut short by its length limit gives back the cut word.
      int64_t start = wordStartBefore(text, m.Start);
      int64_t end = m.End;
      trimAddressEnd(text, start, end);
      if (cutsWord(text, end)) end = endAroundCutWord(text, start, end);
      if (postcodeAndTown) end = placeEnd(text, start, end);
      end = addressEnd(text, start, end);
      trimAddressEnd(text, start, end);
      if (end - start > kMinBytes) found.add(start, end, kLabel, kScore);
    }
  }
  return found.take();
}

// Ends c before the last comma ahead of `at` (a start strictly inside c),
// dropping the spaces and commas before that comma; unchanged without one.
void cutBefore(Entity& c, std::string_view text, int64_t at) {
  if (!(c.Start < at && at < c.End)) return;
  for (int64_t q = at; q > c.Start; --q) {
    if (text[q - 1] != ',') continue;
    int64_t end = q - 1;
    while (end > c.Start && (text[end - 1] == ' ' || text[end - 1] == ',')) --end;
    c.End = end;
    return;
  }
}

}  // namespace

MergeResult DetectAddresses(std::string_view text, const std::vector<Entity>& entities) {
  const std::vector<Entity> candidates = addressCandidates(text);
  if (candidates.empty()) return {entities, {}};

  const SpanIndex index(entities);
  std::vector<bool> removed(entities.size(), false);
  std::vector<Entity> added;
  DisjointSpans addedSpans;
  std::multimap<int64_t, std::size_t> addedByStart;

  auto isProtected = [&](std::size_t i) { return isAddressProtected(entities[i].Label); };
  // Cuts c at the comma before every entity starting inside it that `stops`
  // (in order of start), then before every address added inside it.
  auto cutAtStops = [&](Entity& c, auto&& stops) {
    for (std::size_t i : index.startingInside(c.Start, c.End)) {
      if (!removed[i] && stops(i)) cutBefore(c, text, entities[i].Start);
    }
    std::vector<std::size_t> addedInside;
    for (auto it = addedByStart.upper_bound(c.Start); it != addedByStart.end() && it->first < c.End; ++it) {
      addedInside.push_back(it->second);
    }
    std::sort(addedInside.begin(), addedInside.end());
    for (std::size_t a : addedInside) cutBefore(c, text, added[a].Start);
  };
  // Whether c may be added, overlapping no entity that stops it nor an address added before.
  auto isFree = [&](const Entity& c, auto&& stops) {
    if (c.End - c.Start <= kMinBytes || addedSpans.overlapsAny(c.Start, c.End)) return false;
    bool blocked = false;
    index.forEachOverlapping(c.Start, c.End,
                             [&](std::size_t i) { blocked = blocked || (!removed[i] && stops(i)); });
    return !blocked;
  };
  // Grows c over the unprotected entities it overlaps, and over those that
  // the grown span then overlaps, so nothing any of them covered is left
  // out; the positions taken in.
  auto takeInUnprotected = [&](Entity& c) {
    std::vector<std::size_t> taken;
    std::vector<bool> in(entities.size(), false);
    for (bool grew = true; grew;) {
      grew = false;
      index.forEachOverlapping(c.Start, c.End, [&](std::size_t i) {
        if (removed[i] || in[i] || isProtected(i)) return;
        in[i] = true;
        taken.push_back(i);
        if (entities[i].Start < c.Start || entities[i].End > c.End) grew = true;
        c.Start = std::min(c.Start, entities[i].Start);
        c.End = std::max(c.End, entities[i].End);
      });
    }
    return taken;
  };
  auto add = [&](Entity c, const std::vector<std::size_t>& taken) {
    for (std::size_t i : taken) removed[i] = true;
    c.Text = std::string(text.substr(c.Start, c.End - c.Start));
    addedSpans.add(c.Start, c.End);
    addedByStart.emplace(c.Start, added.size());
    added.push_back(std::move(c));
  };

  for (const Entity& candidate : outermostCandidates(candidates)) {
    // Protected entities keep the address off them: it is cut at the comma
    // before one inside it, and dropped when it still overlaps one.
    Entity c = candidate;
    cutAtStops(c, isProtected);
    if (!isFree(c, isProtected)) continue;
    // The unprotected entities it overlaps become part of it: the address
    // takes the union of their spans.
    Entity grown = c;
    std::vector<std::size_t> taken = takeInUnprotected(grown);
    if (isFree(grown, isProtected)) {
      add(std::move(grown), taken);
      continue;
    }
    // A union that would reach a protected entity or an earlier address:
    // the address stops before the entities it does not cover instead.
    auto standsInWay = [&](std::size_t i) { return isProtected(i) || !covers(c, entities[i]); };
    cutAtStops(c, standsInWay);
    if (!isFree(c, standsInWay)) continue;
    std::vector<std::size_t> covered;
    index.forEachOverlapping(c.Start, c.End, [&](std::size_t i) {
      if (!removed[i]) covered.push_back(i);
    });
    add(std::move(c), covered);
  }

  MergeResult result;
  for (std::size_t i = 0; i < entities.size(); ++i) {
    if (!removed[i]) result.Merged.push_back(entities[i]);
  }
  result.Merged.insert(result.Merged.end(), added.begin(), added.end());
  result.Added = std::move(added);
  return result;
}

bool isAddressLikePart(std::string_view piece) {
  if (piece.empty() || piece.size() > 60) return false;
  const std::string t = unicode::LowerSimple(unicode::TrimWhiteSpace(piece));
  if (t.empty()) return false;
  const RuleTables& tables = ruleTables();
  if (isAsciiDigit(t[0]) || tables.postcodePattern.Test(piece)) return true;
  if (inSortedList(tables.countryWords, t)) return true;
  std::size_t i = 0;
  while (i < t.size()) {
    std::size_t begin = i;
    for (; i < t.size(); i += unicode::DecodeAt(t, i).len) {
      if (unicode::IsWhiteSpace(unicode::DecodeAt(t, i).cp)) break;
    }
    std::string_view word = std::string_view(t).substr(begin, i - begin);
    while (!word.empty() && std::string_view(".,;:").find(word.front()) != std::string_view::npos)
      word.remove_prefix(1);
    while (!word.empty() && std::string_view(".,;:").find(word.back()) != std::string_view::npos)
      word.remove_suffix(1);
    if (!word.empty() && inSortedList(tables.streetWords, word)) return true;
    if (i < t.size()) i += unicode::DecodeAt(t, i).len;  // the white space itself
  }
  return false;
}

namespace {

bool addressLike(std::string_view text, int64_t from, int64_t to) {
  return isAddressLikePart(unicode::TrimWhiteSpace(slice(text, from, to)));
}
// The last position of ch in text[from, to), or -1.
int64_t lastOf(std::string_view text, char ch, int64_t from, int64_t to) {
  for (int64_t i = to - 1; i >= from; --i) {
    if (text[i] == ch) return i;
  }
  return -1;
}
// The first position of ch in text[from, to), or -1.
int64_t firstOf(std::string_view text, char ch, int64_t from, int64_t to) {
  for (int64_t i = from; i < to; ++i) {
    if (text[i] == ch) return i;
  }
  return -1;
}

int64_t growBackwards(std::string_view text, int64_t s, int64_t windowStart) {
  const int64_t entityStart = s;
  while (windowStart < s) {
    const int64_t comma = lastOf(text, ',', windowStart, s);
    const int64_t lineFeed = lastOf(text, '\n', windowStart, s);
    if (comma < 0) {
      // A line that leads with a number, such as the postcode before the town.
      const int64_t from = lineFeed >= 0 ? lineFeed + 1 : windowStart;
      std::string_view lead = unicode::TrimWhiteSpace(slice(text, from, s));
      if (!lead.empty() && isAsciiDigit(lead.front())) {
        int64_t p = from;
        while (p < s && (text[p] == ' ' || text[p] == '\t')) ++p;
        s = p;
      }
      return s;
    }
    if (lineFeed > comma) return s;
    const int64_t previousComma = lastOf(text, ',', windowStart, comma);
    int64_t pieceStart = windowStart;
    if (previousComma >= 0) {
      pieceStart = previousComma + 1;
    } else if (int64_t lf = lastOf(text, '\n', windowStart, comma); lf >= 0) {
      pieceStart = lf + 1;
    }
    if (!addressLike(text, pieceStart, comma)) return s;
    s = pieceStart;
    while (s < entityStart && (text[s] == '\t' || text[s] == '\n' || text[s] == ' ')) ++s;
  }
  return s;
}

// Where a piece [from, to) taken in ahead of an address ends: not inside a
// word cut by the window's end, and a digit-led piece (postcode and town) at
// its place name.
int64_t pieceEnd(std::string_view text, int64_t from, int64_t to) {
  int64_t end = to;
  if (cutsWord(text, end)) end = std::max(from, wordStartBefore(text, end));
  std::string_view lead = unicode::TrimWhiteSpace(slice(text, from, end));
  if (!lead.empty() && isAsciiDigit(lead.front())) end = placeEnd(text, from, end);
  return end;
}
bool onlyWhiteSpace(std::string_view text, int64_t from, int64_t to) {
  return unicode::TrimWhiteSpace(slice(text, from, to)).empty();
}

int64_t growForwards(std::string_view text, int64_t e, int64_t windowEnd) {
  while (e < windowEnd) {
    const int64_t comma = firstOf(text, ',', e, windowEnd);
    const int64_t lineFeed = firstOf(text, '\n', e, windowEnd);
    if (comma < 0 || (lineFeed >= 0 && lineFeed < comma)) {
      const int64_t to = lineFeed >= 0 ? lineFeed : windowEnd;
      const int64_t end = pieceEnd(text, e, to);
      if (addressLike(text, e, end)) e = end;
      return e;
    }
    int64_t to = windowEnd;
    for (int64_t i = comma + 1; i < windowEnd; ++i) {
      if (text[i] == ',' || text[i] == '\n') {
        to = i;
        break;
      }
    }
    const int64_t end = pieceEnd(text, comma + 1, to);
    if (!addressLike(text, comma + 1, end)) return e;
    e = end;
    if (!onlyWhiteSpace(text, end, to)) return e;  // the piece ran on past the address
  }
  return e;
}

}  // namespace

std::vector<Entity> ExpandAddressEntities(std::string_view text, const std::vector<Entity>& entities) {
  const int64_t length = static_cast<int64_t>(text.size());
  std::vector<Entity> out = entities;
  for (Entity& a : out) {
    if (unicode::LowerSimple(a.Label) != kLabel) continue;
    if (a.Start < 0 || a.Start > a.End || a.End > length) continue;  // not a span of this text
    int64_t s = growBackwards(text, a.Start, std::max<int64_t>(a.Start - kReach, 0));
    if (s < a.Start && cutsWord(text, s)) {
      // The window's start cut a word: the address begins after it.
      s = std::min(wordEndAfter(text, s), a.Start);
      while (s < a.Start && (text[s] == '\t' || text[s] == '\n' || text[s] == ' ')) ++s;
    }
    int64_t e = growForwards(text, a.End, std::min<int64_t>(a.End + kReach, length));
    while (s < e && (text[e - 1] == '\t' || text[e - 1] == '\n' || text[e - 1] == ' ' || text[e - 1] == ','))
      --e;
    a.Start = s;
    a.End = e;
    a.Text = std::string(slice(text, s, e));
  }
  return out;
}

}  // namespace ordavix::pii
