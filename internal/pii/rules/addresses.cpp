#include "internal/pii/rules/addresses.h"

#include <algorithm>
#include <map>

#include "internal/base/unicode.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/span_index.h"

namespace ordavix::pii {
namespace {

constexpr std::string_view kLabel = "address";
constexpr double kScore = 0.85;
constexpr int64_t kMinBytes = 5;   // an address is longer than this
constexpr int64_t kReach = 200;    // expansion window to either side

// Labels an address never removes (exact).
bool isAddressProtected(std::string_view label) {
  for (std::string_view p : {"date", "email", "credential", "registration number", "pin"}) {
    if (label == p) return true;
  }
  return false;
}

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::vector<Entity> addressCandidates(std::string_view text) {
  CandidateSpans found(text);
  for (const Pattern& p : ruleTables().addressPatterns) {
    for (const Match& m : p.FindAll(text)) {
      int64_t end = m.End;
      while (m.Start < end) {
        char c = text[end - 1];
        if (c != ' ' && c != '\t' && c != '.' && c != ',' && c != ';') break;
        --end;
      }
      if (end - m.Start > kMinBytes) found.add(m.Start, end, kLabel, kScore);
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

  for (Entity c : outermostCandidates(candidates)) {
    // An entity stands in c's way unless c would replace it: unprotected and covered by c.
    auto standsInWay = [&](std::size_t i) {
      return !removed[i] && (isAddressProtected(entities[i].Label) || !covers(c, entities[i]));
    };
    for (std::size_t i : index.startingInside(c.Start, c.End)) {
      if (standsInWay(i)) cutBefore(c, text, entities[i].Start);
    }
    std::vector<std::size_t> addedInside;
    for (auto it = addedByStart.upper_bound(c.Start); it != addedByStart.end() && it->first < c.End; ++it) {
      addedInside.push_back(it->second);
    }
    std::sort(addedInside.begin(), addedInside.end());
    for (std::size_t a : addedInside) cutBefore(c, text, added[a].Start);

    if (c.End - c.Start <= kMinBytes || addedSpans.overlapsAny(c.Start, c.End)) continue;
    bool blocked = false;
    index.forEachOverlapping(c.Start, c.End, [&](std::size_t i) { blocked = blocked || standsInWay(i); });
    if (blocked) continue;

    index.forEachOverlapping(c.Start, c.End, [&](std::size_t i) { removed[i] = true; });
    c.Text = std::string(text.substr(c.Start, c.End - c.Start));
    addedSpans.add(c.Start, c.End);
    addedByStart.emplace(c.Start, added.size());
    added.push_back(std::move(c));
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
    while (!word.empty() && std::string_view(".,;:").find(word.front()) != std::string_view::npos) word.remove_prefix(1);
    while (!word.empty() && std::string_view(".,;:").find(word.back()) != std::string_view::npos) word.remove_suffix(1);
    if (!word.empty() && inSortedList(tables.streetWords, word)) return true;
    if (i < t.size()) i += unicode::DecodeAt(t, i).len;  // the white space itself
  }
  return false;
}

namespace {

std::string_view slice(std::string_view text, int64_t from, int64_t to) {
  return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}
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

int64_t growForwards(std::string_view text, int64_t e, int64_t windowEnd) {
  while (e < windowEnd) {
    const int64_t comma = firstOf(text, ',', e, windowEnd);
    const int64_t lineFeed = firstOf(text, '\n', e, windowEnd);
    if (comma < 0) {
      if (lineFeed >= 0) windowEnd = lineFeed;
      if (addressLike(text, e, windowEnd)) e = windowEnd;
      return e;
    }
    if (lineFeed >= 0 && lineFeed < comma) {
      if (addressLike(text, e, lineFeed)) e = lineFeed;
      return e;
    }
    int64_t pieceEnd = windowEnd;
    for (int64_t i = comma + 1; i < windowEnd; ++i) {
      if (text[i] == ',' || text[i] == '\n') {
        pieceEnd = i;
        break;
      }
    }
    if (!addressLike(text, comma + 1, pieceEnd)) return e;
    e = pieceEnd;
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
    int64_t e = growForwards(text, a.End, std::min<int64_t>(a.End + kReach, length));
    while (s < e && (text[e - 1] == '\t' || text[e - 1] == '\n' || text[e - 1] == ' ' || text[e - 1] == ',')) --e;
    a.Start = s;
    a.End = e;
    a.Text = std::string(slice(text, s, e));
  }
  return out;
}

}  // namespace ordavix::pii
