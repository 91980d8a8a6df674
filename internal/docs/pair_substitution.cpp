/*
 * Replaces each pair's original by its replacement in document XML or in one decoded text.
 * Entities are first grouped by text key and turned into pairs, longest original first, and a
 * finder built from the pairs locates the occurrences in a case-folded copy of the subject. The
 * accepted, non-overlapping matches are then spliced back: directly for decoded text, or through a
 * decoded-to-raw offset table when the subject was joined from several XML elements. Bytes outside
 * the edited spans are copied as they stand, so markup and existing escapes survive. Each XML pass
 * returns a new string, so text ranges have to be located afresh before the next pass.
 */
#include "internal/docs/pair_substitution.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <unordered_map>

#include "internal/base/error.h"
#include "internal/base/unicode.h"
#include "internal/docs/xml_content.h"
#include "internal/docs/xml_escape.h"

namespace ordavix::docs {
namespace {

// An accepted occurrence in a subject text (half-open byte offsets).
struct match {
  // Offsets count from the start of the text given to findMatches, which is either the joined text
  // of all ranges or a single decoded text.
  int64_t start;
  int64_t end;
  // Points into the finder's own pair list, so the finder must outlive the matches.
  const std::string* repl;
};

// One change inside the decoded content of one text element.
struct edit {
  // Counted from the start of this element's decoded content, neither from the joined text nor
  // from the raw bytes.
  int64_t start;
  int64_t end;
  // A view of the match's replacement; empty when the span is only to be removed.
  std::string_view insert;
};

// Occurrences of the pairs' originals in the subject, in acceptance order:
// pairs in order, each searched from the start; an occurrence that touches
// bytes claimed by an earlier one is skipped. Every occurrence of every
// original comes from the finder's one pass; each pair then takes them as
// its own forward search would meet them.
std::vector<match> findMatches(std::string_view subject, const PairFinder& finder, PairMatching matching) {
  std::vector<match> found;
  const std::vector<ancillaryPair>& pairs = finder.pairs();
  if (subject.empty() || pairs.empty()) return found;
  // Folding changes no byte count, so offsets found in the folded copy are valid in the subject
  // itself, where the word boundaries are tested.
  const pii::Occurrences occ = finder.occurrences(asciiLower(subject));
  if (occ.empty()) return found;
  // One flag per subject byte, shared by all pairs. As the pairs come longest first, "Anna Meier"
  // claims its bytes before "Anna" is tried.
  std::vector<uint8_t> claimed(subject.size(), 0);
  for (std::size_t n = 0; n < pairs.size(); ++n) {
    if (occ.of(n).empty()) continue;
    const ancillaryPair& pair = pairs[n];
    const std::size_t length = pair.orig.size();
    const Boundaries edges = finder.boundaries(n, matching);
    std::size_t pos = 0;
    for (std::size_t at : occ.of(n)) {
      // Drops overlaps of an original with itself: "anan" in "ananan" occurs at 0 and 2, but
      // taking 0 moves pos to 4. This needs the offsets in ascending order.
      if (at < pos) continue;
      std::size_t end = at + length;
      if (!edges.accept(subject, at, end)) {
        pos = at + 1;  // a whole-word occurrence may still start inside this one
        continue;
      }
      // Moves on even when the claim test below refuses the occurrence. If byte 0 of "aaa" is
      // claimed, the pair "aa" is refused at 0, pos becomes 2, and the occurrence at 1 is passed
      // over although its bytes are free.
      pos = end;
      if (std::any_of(claimed.begin() + static_cast<std::ptrdiff_t>(at),
                      claimed.begin() + static_cast<std::ptrdiff_t>(end), [](uint8_t c) { return c != 0; })) {
        continue;
      }
      // Claiming the whole span keeps the matches disjoint, which the splicing in replaceInDecoded
      // and appendEdited relies on.
      std::fill(claimed.begin() + static_cast<std::ptrdiff_t>(at),
                claimed.begin() + static_cast<std::ptrdiff_t>(end), 1);
      found.push_back({static_cast<int64_t>(at), static_cast<int64_t>(end), &pair.repl});
    }
  }
  return found;
}

// Keeps the order of the pairs, so that pattern n of the search is pair n of the finder.
std::vector<std::string> foldedOriginals(const std::vector<ancillaryPair>& pairs) {
  std::vector<std::string> out;
  out.reserve(pairs.size());
  for (const ancillaryPair& p : pairs) out.push_back(asciiLower(p.orig));
  return out;
}

// Copies raw content with each edit's decoded span replaced by its escaped insert.
void appendEdited(std::string& out, std::string_view raw, std::vector<edit>& edits) {
  // Edits arrive in acceptance order, pair by pair, while the copy below runs once from left to
  // right.
  std::stable_sort(edits.begin(), edits.end(),
                   [](const edit& a, const edit& b) { return a.start < b.start; });
  // An escape takes more raw bytes than decoded ones. In "A&amp;B" the decoded span 1 to 2 is the
  // raw span 1 to 6, so decoded offsets cannot index the raw content directly.
  std::vector<int64_t> table = decodedToRawOffsets(raw);
  std::size_t copied = 0;
  for (const edit& e : edits) {
    auto from = static_cast<std::size_t>(table[static_cast<std::size_t>(e.start)]);
    auto to = static_cast<std::size_t>(table[static_cast<std::size_t>(e.end)]);
    if (from < copied) from = copied;  // never happens for non-overlapping matches
    out.append(raw.substr(copied, from - copied));
    // Only the insert is escaped here; the raw text around it already is, and escaping it again
    // would double its escapes.
    out += escapeXMLText(e.insert);
    copied = std::max(copied, to);
  }
  out.append(raw.substr(copied));
}

// The byte length of the blank (space, tab, no-break space, narrow no-break
// space) at index i, or 0.
std::size_t blankAt(std::string_view s, std::size_t i) {
  // The index must lie inside the text. The longer tests below use substr, which shortens at the
  // end, so a cut-off sequence simply compares unequal.
  if (s[i] == ' ' || s[i] == '\t') return 1;
  if (s.substr(i, 2) == "\xC2\xA0") return 2;
  if (s.substr(i, 3) == "\xE2\x80\xAF") return 3;
  return 0;
}

// Differs from blankAt on purpose of use: line breaks separate words here, and no-break spaces do
// not.
constexpr std::string_view kInstructionBlanks = " \t\r\n";

// Whether the markup holds a field's begin mark (fldCharType="begin").
bool holdsFieldBegin(std::string_view markup) {
  for (std::size_t at = markup.find("fldCharType="); at != std::string_view::npos;
       at = markup.find("fldCharType=", at + 1)) {
    // Skips the 12 characters of "fldCharType=" to reach the quote that opens the value; either
    // quote character is accepted.
    std::string_view rest = markup.substr(at + 12);
    if (rest.size() >= 6 && (rest[0] == '"' || rest[0] == '\'') && rest.substr(1, 5) == "begin") return true;
  }
  return false;
}

}  // namespace

// Works byte by byte and never changes the length. Bytes of multi-byte UTF-8 characters stay as
// they are, so "É" and "é" remain different.
std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The search is built from the member, since the parameter has already been moved from. This
// depends on pairs_ being declared before search_ in the class, because members are initialised in
// declaration order.
PairFinder::PairFinder(std::vector<ancillaryPair> pairs)
    : pairs_(std::move(pairs)), search_(foldedOriginals(pairs_)) {
  wordEdges_.reserve(pairs_.size());
  for (const ancillaryPair& p : pairs_) {
    // Stored once per pair so that boundaries(n) need not look at the original again. For "+41 79"
    // the result is false for the start and true for the end.
    wordEdges_.emplace_back(pii::wordCharAt(p.orig, 0), pii::wordCharBefore(p.orig, p.orig.size()));
  }
}

// The caller must pass text folded by asciiLower; an upper-case ASCII letter in it could not match
// a folded original.
pii::Occurrences PairFinder::occurrences(std::string_view foldedSubject) const {
  return search_.FindOverlapping(foldedSubject);
}

int64_t clampToRange(int64_t value, int64_t low, int64_t high) {
  return std::min(std::max(value, low), high);
}

// Uses two lookups: by exact text, to trim and lower-case each spelling once, and by key, to unite
// spellings. "Anna", " anna " and "ANNA" are three entries in the first and share one key index in
// the second.
PairSource::PairSource(std::span<const pii::Entity> first, std::span<const pii::Entity> then) {
  entities_.reserve(first.size() + then.size());
  keyOf_.reserve(first.size() + then.size());
  std::unordered_map<std::string_view, std::size_t> byText;  // an entity's Text -> its key index
  std::unordered_map<std::string, std::size_t> byKey;
  auto add = [&](const pii::Entity& e) {
    // kNoKey is entered first and stays there if the text turns out to be blank, so later entities
    // with the same blank text get it without another trim.
    auto [seen, fresh] = byText.try_emplace(e.Text, kNoKey);
    if (fresh) {
      std::string_view trimmed = unicode::TrimWhiteSpace(e.Text);
      if (!trimmed.empty()) {
        // keys_.size() is the index the new key will have once it is pushed on the next line; for
        // a known key the stored index is kept.
        auto [known, added] = byKey.try_emplace(unicode::LowerSimple(trimmed), keys_.size());
        if (added) keys_.push_back(known->first);
        seen->second = known->second;
      }
    }
    entities_.push_back(&e);
    keyOf_.push_back(seen->second);
  };
  for (const pii::Entity& e : first) add(e);
  for (const pii::Entity& e : then) add(e);
}

std::vector<ancillaryPair> buildAncillaryPairs(const PairSource& source, const ReplacementFunc& replacement) {
  std::vector<ancillaryPair> pairs;
  // Indexed by key, so spellings that differ only in case or surrounding white space yield one
  // pair between them.
  std::vector<bool> made(source.keys().size(), false);
  for (std::size_t i = 0; i < source.size(); ++i) {
    std::size_t key = source.keyOf(i);
    if (key == PairSource::kNoKey || made[key]) continue;
    const pii::Entity& e = source.entity(i);
    std::string_view trimmed = unicode::TrimWhiteSpace(e.Text);
    // Called for each entity whose key has no pair yet, so a text whose replacement equals itself
    // is asked about again at its next entity.
    std::string repl = replacementFor(replacement, e);
    if (repl == trimmed) continue;  // no pair; a later entity of this text may still make one
    made[key] = true;
    pairs.push_back({source.keys()[key], std::string(trimmed), std::move(repl)});
  }
  // Lengths are in bytes. Longer originals must come first because findMatches lets earlier pairs
  // claim text; the stable sort keeps list order among equals.
  std::stable_sort(pairs.begin(), pairs.end(), [](const ancillaryPair& a, const ancillaryPair& b) {
    return a.orig.size() > b.orig.size();
  });
  return pairs;
}

std::vector<ancillaryPair> buildAncillaryPairs(const std::vector<pii::Entity>& entities,
                                               const ReplacementFunc& replacement) {
  return buildAncillaryPairs(PairSource(entities), replacement);
}

bool containsOriginal(std::string_view subject, std::string_view foldedSubject, std::string_view orig,
                      PairMatching matching) {
  const std::string needle = asciiLower(orig);
  // An empty needle would be found at every position.
  if (needle.empty()) return false;
  const Boundaries edges(orig, matching);
  // Steps by one byte, so a refused candidate does not hide a later one. For "Ann" in "Annual Ann"
  // with whole words, offset 0 is refused and offset 7 is accepted.
  for (std::size_t at = foldedSubject.find(needle); at != std::string_view::npos;
       at = foldedSubject.find(needle, at + 1)) {
    if (edges.accept(subject, at, at + needle.size())) return true;
  }
  return false;
}

std::string joinedRangeText(std::string_view part, const std::vector<textRange>& ranges) {
  std::string joined;
  for (const textRange& r : ranges) {
    // Pads up to the range's logical start: with 5 bytes joined and textStart 6, one LF is added.
    // A range starting earlier gets no padding and no error here, unlike in
    // substituteAcrossRanges.
    if (r.textStart > static_cast<int64_t>(joined.size())) {
      joined.append(static_cast<std::size_t>(r.textStart) - joined.size(), '\n');
    }
    joined.append(decodeXMLText(part.substr(static_cast<std::size_t>(r.byteStart),
                                            static_cast<std::size_t>(r.byteEnd - r.byteStart))));
  }
  return joined;
}

std::string percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // The character functions need a non-negative value, and the shift below needs an unsigned
    // one. "ü", the bytes C3 BC, becomes "%C3%BC".
    auto b = static_cast<unsigned char>(c);
    if (std::isalnum(b) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
  }
  return out;
}

std::vector<std::string> spellingVariants(std::string_view orig) {
  std::vector<std::string> out;
  auto add = [&](std::string v) {
    // Keeps the list free of empty strings, duplicates and the original itself, since the rules
    // below can arrive at the same spelling.
    if (!v.empty() && v != orig && std::find(out.begin(), out.end(), v) == out.end())
      out.push_back(std::move(v));
  };
  // Words between blanks (space, tab, no-break spaces).
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < orig.size();) {
    std::size_t blank = blankAt(orig, i);
    if (blank > 0) {
      i += blank;
      continue;
    }
    std::size_t j = i;
    while (j < orig.size() && blankAt(orig, j) == 0) ++j;
    words.emplace_back(orig.substr(i, j - i));
    i = j;
  }
  if (words.size() > 1) {
    // "Anna Meier" gives "Anna-Meier", "Anna_Meier", "Anna+Meier", "Anna%20Meier" and "AnnaMeier".
    // A run of several blanks counts as one separator.
    for (std::string_view sep : {"-", "_", "+", "%20", ""}) {
      std::string joined;
      for (std::size_t k = 0; k < words.size(); ++k) {
        if (k > 0) joined.append(sep);
        joined.append(words[k]);
      }
      add(std::move(joined));
    }
  }
  // An identifier of digits and letters written with separators (IBAN, card,
  // phone and reference numbers) also stands without them.
  bool digit = false, identifier = !orig.empty();
  std::string bare;
  for (std::size_t i = 0; i < orig.size() && identifier; ++i) {
    auto c = static_cast<unsigned char>(orig[i]);
    if (std::isalnum(c) != 0) {
      digit = digit || std::isdigit(c) != 0;
      bare.push_back(orig[i]);
    } else if (std::string_view(" .-/()").find(orig[i]) == std::string_view::npos && !(i == 0 && c == '+')) {
      // One byte that is neither alphanumeric, a listed separator nor a leading plus rules out the
      // identifier form for the whole original.
      identifier = false;
    }
  }
  // Needs a digit, so plain names are left out, and at least five characters, so a short form such
  // as "A12" is not searched for. "+41-790" gives "+41790" and "41790".
  if (identifier && digit && bare.size() >= 5) {
    if (orig[0] == '+') add("+" + bare);
    add(bare);
  }
  add(percentEncode(orig));
  return out;
}

std::vector<ancillaryPair> withVariants(const std::vector<ancillaryPair>& pairs, bool encodeReplacement) {
  std::vector<ancillaryPair> out;
  out.reserve(pairs.size() * 4);
  for (const ancillaryPair& p : pairs) {
    std::string repl = encodeReplacement ? percentEncode(p.repl) : p.repl;
    out.push_back({p.lower, p.orig, repl});
    for (std::string& v : spellingVariants(p.orig)) out.push_back({p.lower, std::move(v), repl});
  }
  // Variants differ in length from their originals, so the order is made anew: "Anna%20Meier" with
  // 12 bytes goes before "Anna Meier" with 10.
  std::stable_sort(out.begin(), out.end(), [](const ancillaryPair& a, const ancillaryPair& b) {
    return a.orig.size() > b.orig.size();
  });
  return out;
}

std::string substituteAcrossRanges(std::string_view part, const std::vector<textRange>& ranges,
                                   const std::vector<ancillaryPair>& pairs, PairMatching matching) {
  if (ranges.empty() || pairs.empty()) return std::string(part);
  return substituteAcrossRanges(part, ranges, PairFinder(pairs), matching);
}

std::string substituteAcrossRanges(std::string_view part, const std::vector<textRange>& ranges,
                                   const PairFinder& finder, PairMatching matching) {
  if (ranges.empty() || finder.pairs().empty()) return std::string(part);
  std::string joined;
  std::vector<int64_t> lengths;
  lengths.reserve(ranges.size());
  for (const textRange& r : ranges) {
    // Besides reporting bad input, this keeps the unsigned subtraction below from wrapping and
    // makes the range ends non-decreasing, as the binary search further down requires.
    if (r.textStart < static_cast<int64_t>(joined.size())) {
      throw Error("ancillary text ranges out of order at byte " + std::to_string(r.byteStart));
    }
    joined.append(static_cast<std::size_t>(r.textStart) - joined.size(), '\n');
    std::string decoded = decodeXMLText(part.substr(static_cast<std::size_t>(r.byteStart),
                                                    static_cast<std::size_t>(r.byteEnd - r.byteStart)));
    lengths.push_back(static_cast<int64_t>(decoded.size()));
    joined.append(decoded);
  }
  std::vector<match> matches = findMatches(joined, finder, matching);
  if (matches.empty()) return std::string(part);
  std::vector<int64_t> ends(ranges.size());  // logical end of each range's content, non-decreasing
  for (std::size_t k = 0; k < ranges.size(); ++k) ends[k] = ranges[k].textStart + lengths[k];

  std::vector<std::vector<edit>> edits(ranges.size());
  // A match may span several ranges. With "An" at 0 and "na" at 2, a match from 0 to 4 gives the
  // first range an edit 0 to 2 holding the replacement, and the second an edit 0 to 2 with
  // nothing.
  for (const match& m : matches) {
    // The first range whose content ends after the occurrence's start.
    std::size_t k = static_cast<std::size_t>(
        std::partition_point(ends.begin(), ends.end(), [&](int64_t end) { return end <= m.start; }) -
        ends.begin());
    bool first = true;
    for (; k < ranges.size() && ranges[k].textStart < m.end; ++k) {
      // Subtracting t turns joined offsets into offsets within this range, and clamping cuts off
      // the parts of the match that lie in its neighbours or in a gap.
      int64_t t = ranges[k].textStart, len = lengths[k];
      if (len == 0 || t + len <= m.start) continue;
      // The replacement goes where the occurrence starts: its first piece.
      edits[k].push_back({clampToRange(m.start - t, 0, len), clampToRange(m.end - t, 0, len),
                          first ? std::string_view(*m.repl) : std::string_view()});
      first = false;
    }
  }

  std::string out;
  out.reserve(part.size() + part.size() / 8);
  std::size_t copied = 0;
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    auto begin = static_cast<std::size_t>(ranges[k].byteStart);
    auto end = static_cast<std::size_t>(ranges[k].byteEnd);
    // Copies the markup between ranges. The byte ranges must ascend without overlap, as begin -
    // copied is unsigned.
    out.append(part.substr(copied, begin - copied));
    std::string_view raw = part.substr(begin, end - begin);
    if (edits[k].empty())
      out.append(raw);
    else
      appendEdited(out, raw, edits[k]);
    copied = end;
  }
  out.append(part.substr(copied));
  return out;
}

std::string replaceInDecoded(std::string_view text, const std::vector<ancillaryPair>& pairs,
                             PairMatching matching) {
  if (text.empty() || pairs.empty()) return std::string(text);
  return replaceInDecoded(text, PairFinder(pairs), matching);
}

std::string replaceInDecoded(std::string_view text, const PairFinder& finder, PairMatching matching) {
  if (text.empty()) return std::string(text);
  std::vector<match> matches = findMatches(text, finder, matching);
  if (matches.empty()) return std::string(text);
  // Matches come grouped by pair, not by position. Sorting them allows a single copying pass, in
  // which inserted replacements are not searched again.
  std::stable_sort(matches.begin(), matches.end(),
                   [](const match& a, const match& b) { return a.start < b.start; });
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  std::size_t copied = 0;
  for (const match& m : matches) {
    out.append(text.substr(copied, static_cast<std::size_t>(m.start) - copied));
    out.append(*m.repl);
    copied = static_cast<std::size_t>(m.end);
  }
  out.append(text.substr(copied));
  return out;
}

std::string editRangeContents(std::string_view part, const std::vector<textRange>& ranges,
                              const RangeEdit& edit) {
  std::string out;
  out.reserve(part.size() + part.size() / 8);
  std::size_t copied = 0;
  for (const textRange& r : ranges) {
    auto begin = static_cast<std::size_t>(r.byteStart);
    auto end = static_cast<std::size_t>(r.byteEnd);
    // For the first range this is everything from the start of the part.
    std::string_view before = part.substr(copied, begin - copied);
    out.append(before);
    std::string_view raw = part.substr(begin, end - begin);
    std::string decoded = decodeXMLText(raw);
    std::string replaced = edit(decoded, before);
    // Comparing decoded texts keeps the original escapes of an unchanged range; escaping it anew
    // could alter bytes without altering the text.
    if (replaced == decoded)
      out.append(raw);
    else
      out += escapeXMLText(replaced);
    copied = end;
  }
  out.append(part.substr(copied));
  return out;
}

std::string substituteInRanges(std::string_view part, const std::vector<textRange>& ranges,
                               const std::vector<ancillaryPair>& pairs, PairMatching matching) {
  if (ranges.empty() || pairs.empty()) return std::string(part);
  const PairFinder finder(pairs);
  // Each range is searched on its own, so an original split between two ranges is not found here.
  return editRangeContents(part, ranges, [&](const std::string& decoded, std::string_view) {
    return replaceInDecoded(decoded, finder, matching);
  });
}

std::string replaceInInstruction(std::string_view instruction, const std::vector<ancillaryPair>& pairs,
                                 PairMatching matching, bool keepKeyword) {
  return replaceInInstruction(instruction, PairFinder(pairs), matching, keepKeyword);
}

std::string replaceInInstruction(std::string_view instruction, const PairFinder& pairs, PairMatching matching,
                                 bool keepKeyword) {
  if (!keepKeyword) return replaceInDecoded(instruction, pairs, matching);
  std::size_t start = instruction.find_first_not_of(kInstructionBlanks);
  if (start == std::string_view::npos) return std::string(instruction);
  // find_first_of returns npos when the keyword is the last thing in the text, and min turns that
  // into the full length. In " HYPERLINK x" start is 1 and end is 10.
  std::size_t end = std::min(instruction.find_first_of(kInstructionBlanks, start), instruction.size());
  std::string out(instruction.substr(0, end));
  // The rest begins with the blank after the keyword, so no original can match across the
  // keyword's end.
  out.append(replaceInDecoded(instruction.substr(end), pairs, matching));
  return out;
}

std::string substituteInInstructions(std::string_view part, const std::vector<textRange>& ranges,
                                     const std::vector<ancillaryPair>& pairs, PairMatching matching) {
  if (ranges.empty() || pairs.empty()) return std::string(part);
  const PairFinder finder(pairs);
  // Carried from one range to the next by the callback, which therefore depends on
  // editRangeContents visiting the ranges in document order.
  bool keywordSeen = false;
  return editRangeContents(part, ranges, [&](const std::string& decoded, std::string_view before) {
    // A new field starts, so its first word has to be protected again. For the pieces " ", " PAGE
    // " and "x" of one field, the first is blank and leaves the flag unset, the second keeps its
    // keyword, and the third is substituted in full.
    if (holdsFieldBegin(before)) keywordSeen = false;
    // The keyword stands in the first piece of an instruction that is not blank.
    bool keepKeyword = !keywordSeen && decoded.find_first_not_of(kInstructionBlanks) != std::string::npos;
    if (keepKeyword) keywordSeen = true;
    return replaceInInstruction(decoded, finder, matching, keepKeyword);
  });
}

std::string rewriteAncillaryXML(std::string_view part, const std::vector<pii::Entity>& entities,
                                const ReplacementFunc& replacement, PairMatching matching) {
  return rewriteAncillaryXML(part, PairSource(entities), replacement, matching);
}

std::string rewriteAncillaryXML(std::string_view part, const PairSource& source,
                                const ReplacementFunc& replacement, PairMatching matching) {
  std::vector<ancillaryPair> pairs = buildAncillaryPairs(source, replacement);
  if (pairs.empty()) return std::string(part);
  const PairFinder finder(pairs);
  // The finder serves this pass and the next. Each pass may change lengths, so the following one
  // locates its ranges in the latest result; offsets from an earlier string would cut at wrong
  // places.
  std::string across = substituteAcrossRanges(part, findTextRanges(part), finder, matching);
  static const std::set<std::string, std::less<>> kDeleted{"delText"}, kInstructions{"instrText"};
  std::string deleted = editRangeContents(across, findElementTextRanges(across, kDeleted),
                                          [&](const std::string& decoded, std::string_view) {
                                            return replaceInDecoded(decoded, finder, matching);
                                          });
  // Uses the wider variant list, for which a separate finder is built inside. Replacements are
  // passed on unencoded, as the false argument asks.
  return substituteInInstructions(deleted, findElementTextRanges(deleted, kInstructions),
                                  withVariants(pairs, false), matching);
}

}  // namespace ordavix::docs
