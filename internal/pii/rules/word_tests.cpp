/*
 * Tests and trims words and phrases for the rule steps. Text is split at white space; the phrase
 * tests then look up each word's normalised form in the word lists, while capitals are judged on
 * the word as written. The trims return either a byte offset into the argument or a new string.
 * The heading test at the end sets a word in capitals against the rest of the text through a
 * LowercaseWordIndex, which remembers the text's lower-case words.
 */
#include "internal/pii/rules/word_tests.h"

#include "internal/base/unicode.h"
#include "internal/pii/rules/normalise_word.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/text_scan.h"
#include "internal/pii/rules/word_lookup.h"

namespace ordavix::pii {

namespace {

bool inAny(std::string_view w, std::initializer_list<const WordList*> lists) {
  for (const WordList* l : lists)
    if (inList(*l, w)) return true;
  return false;
}

}  // namespace

std::vector<WordSpan> fieldSpans(std::string_view text) {
  std::vector<WordSpan> out;
  out.reserve(8);
  std::size_t i = 0, start = 0;
  bool inWord = false;
  while (i < text.size()) {
    unicode::Decoded d = unicode::DecodeAt(text, i);
    // An invalid byte is never a space, so it stays inside its word.
    bool space = d.valid && isSpaceChar(d.cp);
    if (space && inWord) {
      out.push_back({start, i});
      inWord = false;
    } else if (!space && !inWord) {
      start = i;
      inWord = true;
    }
    i += d.len;
  }
  if (inWord) out.push_back({start, text.size()});
  return out;
}

// The views point into text, which must outlive them.
std::vector<std::string_view> fieldWords(std::string_view text) {
  std::vector<std::string_view> out;
  for (const WordSpan& s : fieldSpans(text)) out.push_back(text.substr(s.start, s.end - s.start));
  return out;
}

// Counts word starts by the same rule as fieldSpans, without building a list; the two must keep
// splitting alike.
std::size_t countWords(std::string_view text) {
  std::size_t n = 0;
  bool inWord = false;
  for (std::size_t i = 0; i < text.size();) {
    unicode::Decoded d = unicode::DecodeAt(text, i);
    bool space = d.valid && isSpaceChar(d.cp);
    if (!space && !inWord) ++n;
    inWord = !space;
    i += d.len;
  }
  return n;
}

bool startsUpper(std::string_view s) { return !s.empty() && isUpperChar(unicode::DecodeAt(s, 0).cp); }

std::size_t charCount(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += unicode::DecodeAt(s, i).len) ++n;
  return n;
}

std::string stripElidedArticle(std::string_view word) {
  std::string lower = lowerText(word);
  // The first prefix in table order that fits is cut, and only once. The result is lower-cased
  // even when nothing is cut, so callers compare it with their normalised word to learn whether an
  // article came off.
  for (const std::string& prefix : ruleTables().elidedArticlePrefixes)
    if (lower.starts_with(prefix)) return lower.substr(prefix.size());
  return lower;
}

bool hasNonLetter(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    unicode::Decoded d = unicode::DecodeAt(text, i);
    if (!isLetterChar(d.cp)) return true;
    i += d.len;
  }
  return false;
}

// White space and symbols pass too, and an empty text gives true.
bool isOnlyPunctuation(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    unicode::Decoded d = unicode::DecodeAt(text, i);
    if (isLetterChar(d.cp) || isDigitChar(d.cp)) return false;
    i += d.len;
  }
  return true;
}

// A capital directly after a lower-case letter: "eMail" has one, "EMail" does not. Any other
// character between them resets the test, so "von Berg" gives false.
bool hasCamelCase(std::string_view text) {
  bool prevLower = false;
  for (std::size_t i = 0; i < text.size();) {
    unicode::Decoded d = unicode::DecodeAt(text, i);
    if (prevLower && isUpperChar(d.cp)) return true;
    prevLower = isLowerChar(d.cp);
    i += d.len;
  }
  return false;
}

bool isAllLowercase(std::string_view phrase) {
  const RuleTables& t = ruleTables();
  std::vector<std::string_view> words = fieldWords(phrase);
  if (words.empty()) return true;
  if (words.size() == 1) return !startsUpper(words[0]);
  // The first word outside the three lists decides for the whole phrase, and later words are not
  // looked at. A phrase made up of listed words alone counts as lower case, even if they are
  // capitalised.
  for (std::string_view w : words) {
    if (inAny(normaliseWord(w), {&t.articleWords, &t.pronounWords, &t.stopWords})) continue;
    return !startsUpper(w);
  }
  return true;
}

bool isSentenceStart(int64_t pos, std::string_view text) {
  if (pos <= 0) return true;
  if (text.empty()) return false;
  // A position past the end is clamped to the last byte. Line breaks are skipped like blanks, so a
  // new line alone starts no sentence: in "Bern\nHeute" position 5 looks back to the 'n' and gives
  // false.
  int64_t p = std::min<int64_t>(pos, static_cast<int64_t>(text.size())) - 1;
  while (p >= 0 && (text[p] == ' ' || text[p] == '\t' || text[p] == '\n' || text[p] == '\r')) --p;
  if (p < 0) return true;
  char c = text[p];
  return c == '.' || c == '!' || c == '?' || c == ':' || c == ';';
}

std::size_t trimLeadingNoise(std::string_view text) {
  const RuleTables& t = ruleTables();
  std::vector<WordSpan> spans = fieldSpans(text);
  if (spans.size() < 2) return 0;
  std::size_t i = 0;
  // The last word is never tested, so at least one word remains.
  for (; i + 1 < spans.size(); ++i) {
    std::string_view word = text.substr(spans[i].start, spans[i].end - spans[i].start);
    std::string w = normaliseWord(word);
    // Asked first, so that these words stay with the name even when they are also stop words or
    // generic nouns.
    if (inAny(w, {&t.titleWords, &t.orgKeywords, &t.genericOrgWords, &t.articleWords})) break;
    bool stop = inList(t.stopWords, w);
    // A capital ends the noise except on a stop word, which is dropped in either case. A generic
    // noun is therefore dropped only when it does not start with a capital.
    if (startsUpper(word) && !stop) break;
    if (!stop && !inList(t.genericNouns, w)) break;
  }
  return i == 0 ? 0 : spans[i].start;
}

std::size_t trimTrailingNoise(std::string_view text) {
  const RuleTables& t = ruleTables();
  std::vector<WordSpan> spans = fieldSpans(text);
  if (spans.size() < 2) return text.size();
  std::size_t i = spans.size() - 1;
  // Stops at the first word, which always stays. Unlike at the front, a capital ends the walk at
  // once, even on a stop word.
  for (; i >= 1; --i) {
    std::string_view word = text.substr(spans[i].start, spans[i].end - spans[i].start);
    if (startsUpper(word)) break;
    if (!inAny(normaliseWord(word), {&t.stopWords, &t.articleWords, &t.pronounWords})) break;
  }
  return i == spans.size() - 1 ? text.size() : spans[i].end;
}

std::string stripLeadingNoise(std::string_view text) {
  const RuleTables& t = ruleTables();
  std::vector<std::string_view> words = fieldWords(text);
  std::size_t skipped = 0;
  while (skipped < words.size() &&
         inAny(normaliseWord(words[skipped]), {&t.articleWords, &t.pronounWords, &t.stopWords}))
    ++skipped;
  // Text without leading noise, or with nothing else, comes back unchanged. Otherwise the words
  // are joined by single blanks, so the result need not occur in the text and cannot be used for
  // offsets.
  if (skipped == 0 || skipped == words.size()) return std::string(text);
  std::string out;
  for (std::size_t i = skipped; i < words.size(); ++i) {
    if (!out.empty()) out.push_back(' ');
    out.append(words[i]);
  }
  return out;
}

std::string stripFormFieldLabel(std::string_view text) {
  std::size_t end = text.size();
  // Decoded backwards, since the two long dashes take several bytes each.
  while (end > 0) {
    unicode::Decoded d = unicode::DecodeBefore(text, end);
    char32_t c = d.cp;
    bool strip = c == U':' || c == U'_' || c == U'\u2013' || c == U'\u2014' || c == U'-' || c == U'.' ||
                 c == U' ' || c == U'\t';
    if (!strip) break;
    end -= d.len;
  }
  std::string_view rest = unicode::TrimWhiteSpace(text.substr(0, end));
  // An empty result means that nothing was stripped or nothing was left: "Name:" gives "Name",
  // while "Name" and "--" give an empty string.
  if (rest.empty() || rest == text) return {};
  return std::string(rest);
}

// A phrase of pronouns alone is generic. Otherwise the leading function words are skipped, and the
// rest must contain a generic word and no capitalised word that could belong to a name.
bool isLikelyGenericRolePhrase(std::string_view phrase) {
  const RuleTables& t = ruleTables();
  std::vector<std::string_view> words = fieldWords(phrase);
  if (words.empty()) return false;
  std::vector<std::string> norm;
  norm.reserve(words.size());
  bool allPronouns = true;
  for (std::string_view w : words) {
    norm.push_back(normaliseWord(w));
    if (!inList(t.pronounWords, norm.back())) allPronouns = false;
  }
  if (allPronouns) return true;
  if (words.size() == 1) return false;

  std::size_t first = 0;
  for (; first < words.size(); ++first) {
    const std::string& w = norm[first];
    if (inAny(w, {&t.articleWords, &t.pronounWords, &t.stopWords})) continue;
    std::string s = stripElidedArticle(w);
    // s differs from w when an article was cut, so this line skips a role noun or title only with
    // its article attached; a bare one ends the run.
    if (s != w && inAny(s, {&t.roleNouns, &t.genericNouns, &t.titleWords})) continue;
    break;
  }
  if (first == words.size()) return true;

  bool generic = false;
  for (std::size_t i = first; i < words.size() && !generic; ++i)
    generic = inAny(norm[i], {&t.genericNouns, &t.genericOrgWords});
  if (!generic) return false;
  for (std::size_t i = first; i < words.size(); ++i) {
    if (!startsUpper(words[i])) continue;
    // A capital is accepted only on a generic noun that is not an organisation keyword. A
    // capitalised word found in genericOrgWords alone satisfies the search above but fails here.
    if (inList(t.orgKeywords, norm[i]) || !inList(t.genericNouns, norm[i])) return false;
  }
  return true;
}

bool allWordsAreNoise(std::string_view phrase) {
  const RuleTables& t = ruleTables();
  // Asked before the words are examined, because a known organisation's name may consist entirely
  // of noise words.
  if (isKnownCanonicalOrg(phrase)) return false;
  std::vector<std::string_view> words = fieldWords(phrase);
  if (words.empty()) return false;
  for (std::string_view word : words) {
    std::string w = normaliseWord(word);
    // A word that normalises to nothing is passed over, so a phrase of only such words counts as
    // noise.
    if (w.empty()) continue;
    if (inAny(w,
              {&t.stopWords, &t.articleWords, &t.pronounWords, &t.genericNouns, &t.titleWords, &t.roleNouns}))
      continue;
    std::string s = stripElidedArticle(w);
    if (s != w && inAny(s, {&t.stopWords, &t.genericNouns})) continue;
    return false;
  }
  return true;
}

bool isKnownCanonicalOrg(std::string_view phrase) {
  // Built once, on the first call. This list is not one of the rule tables, so inList answers by
  // binary search and needs the order that stringSet gives. The key is lower-cased, so only
  // lower-case entries can be found.
  static const WordList names = [] {
    const RuleTables& t = ruleTables();
    std::vector<std::string> all(t.sortedUSOrgs.begin(), t.sortedUSOrgs.end());
    all.insert(all.end(), t.sortedSwissOrgs.begin(), t.sortedSwissOrgs.end());
    return stringSet(std::move(all));
  }();
  std::string key = lowerText(unicode::TrimWhiteSpace(phrase));
  return !key.empty() && inList(names, key);
}

namespace {

// A case-folding key: characters that fold together map to one form.
std::string foldKey(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    unicode::Decoded d = unicode::DecodeAt(s, i);
    if (!d.valid) {
      out.push_back(s[i]);
    } else {
      // Upper case first, then lower: 'σ' and the final 'ς' both become 'Σ' and then 'σ', whereas
      // lowering alone would keep them apart. Invalid bytes are copied as they are, so that
      // different ones stay different.
      unicode::AppendUtf8(out, unicode::SimpleLower(unicode::SimpleUpper(d.cp)));
    }
    i += d.len;
  }
  return out;
}

bool isHeadingTrimChar(char c) {
  switch (c) {
    case '.':
    case ',':
    case ';':
    case ':':
    case '!':
    case '?':
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case '"':
    case '\'':
    case '`':
      return true;
    default:
      return false;
  }
}

struct LetterCases {
  std::size_t letters = 0, upper = 0, lower = 0;
};

LetterCases letterCases(std::string_view s) {
  LetterCases c;
  for (std::size_t i = 0; i < s.size();) {
    unicode::Decoded d = unicode::DecodeAt(s, i);
    if (isLetterChar(d.cp)) ++c.letters;
    if (isUpperChar(d.cp)) ++c.upper;
    if (isLowerChar(d.cp)) ++c.lower;
    i += d.len;
  }
  return c;
}

}  // namespace

bool LowercaseWordIndex::hasLowercaseForm(std::string_view word) {
  // The first question splits the whole text and later ones reuse the set. It is filled without a
  // lock, so threads must not share an index.
  if (!built_) {
    built_ = true;
    for (std::string_view w : fieldWords(text_)) {
      std::size_t b = 0, e = w.size();
      while (b < e && isHeadingTrimChar(w[b])) ++b;
      while (e > b && isHeadingTrimChar(w[e - 1])) --e;
      std::string_view trimmed = w.substr(b, e - b);
      LetterCases c = letterCases(trimmed);
      // Only words written wholly in small letters count as evidence; a capitalised word, as at
      // the start of a sentence, does not.
      if (c.lower > 0 && c.upper == 0) folded_.insert(foldKey(trimmed));
    }
  }
  return folded_.contains(foldKey(word));
}

// For a single question. With many entities in one text, pass a shared index, or the text is split
// again for each word that gets that far.
bool isAllCapsHeadingWord(std::string_view text, const Entity& e) {
  LowercaseWordIndex index(text);
  return isAllCapsHeadingWord(text, e, index);
}

// In the line "TERMS OF PAYMENT", "PAYMENT" is a heading word when "payment" also occurs in the
// text and the word is no known organisation or keyword. The tests on the word and its line come
// first, as the index may have to read the whole text.
bool isAllCapsHeadingWord(std::string_view text, const Entity& e, LowercaseWordIndex& index) {
  const RuleTables& t = ruleTables();
  if (text.empty()) return false;
  std::vector<std::string_view> words = fieldWords(e.Text);
  if (words.size() != 1) return false;
  std::string_view word = words[0];
  LetterCases wc = letterCases(word);
  // Letters without case count as letters but not as upper, so a word containing one fails. Digits
  // and marks are ignored, and three-letter abbreviations are too short.
  if (wc.upper != wc.letters || wc.letters < 4) return false;
  if (inList(t.orgKeywords, normaliseWord(word)) || isKnownCanonicalOrg(e.Text)) return false;
  if (e.Start < 0 || e.Start > static_cast<int64_t>(text.size())) return false;

  std::size_t start = static_cast<std::size_t>(e.Start);
  std::size_t lineStart = 0;
  // The search for the previous line break starts one byte before the word; at offset 0 the
  // subtraction would wrap round.
  if (start > 0) {
    std::size_t lf = text.rfind('\n', start - 1);
    if (lf != std::string_view::npos) lineStart = lf + 1;
  }
  std::size_t lineEnd = text.find('\n', start);
  if (lineEnd == std::string_view::npos) lineEnd = text.size();
  std::string_view line = unicode::TrimWhiteSpace(text.substr(lineStart, lineEnd - lineStart));
  if (line.empty() || countWords(line) > 5) return false;
  LetterCases lc = letterCases(line);
  if (lc.lower > 0 || lc.letters == 0) return false;
  return index.hasLowercaseForm(word);
}

}  // namespace ordavix::pii
