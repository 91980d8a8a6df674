// Added tokens: ids, matching and the cut of the input around them.
#include "lexwire-src/lexwire/added_vocabulary.h"

#include <algorithm>
#include <unordered_set>

#include "internal/base/unicode.h"
#include "lexwire-src/lexwire/char_classes.h"

namespace ordavix::lexwire {
namespace {

bool EndsWithWord(std::string_view s) {
  return !s.empty() && IsWordChar(unicode::DecodeBefore(s, s.size()).cp);
}
bool StartsWithWord(std::string_view s) { return !s.empty() && IsWordChar(unicode::DecodeAt(s, 0).cp); }

// Start of the white space that ends s.
size_t TrailingSpaceStart(std::string_view s) {
  size_t end = s.size();
  while (end > 0) {
    unicode::Decoded d = unicode::DecodeBefore(s, end);
    if (!unicode::IsWhiteSpace(d.cp)) break;
    end -= d.len;
  }
  return end;
}
// Length of the white space that starts s.
size_t LeadingSpaceLen(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unicode::Decoded d = unicode::DecodeAt(s, i);
    if (!unicode::IsWhiteSpace(d.cp)) break;
    i += d.len;
  }
  return i;
}

}  // namespace

// Sorts the patterns into buckets by first byte, so a search tries only those that can start at
// the current byte. Empty patterns get no bucket and so can't match. With "<a>" and "<a>b" the
// longer one is tried first, and the stable sort keeps insertion order among equal lengths.
void AddedVocabulary::Matcher::Build() {
  for (auto& v : byFirst) v.clear();
  for (uint32_t i = 0; i < patterns.size(); ++i) {
    if (!patterns[i].empty()) byFirst[static_cast<unsigned char>(patterns[i][0])].push_back(i);
  }
  for (auto& v : byFirst) {
    std::stable_sort(v.begin(), v.end(),
                     [&](uint32_t a, uint32_t b) { return patterns[a].size() > patterns[b].size(); });
  }
}

std::optional<uint32_t> AddedVocabulary::TokenToId(std::string_view content, const Unigram& model) const {
  // Added tokens are asked first, so their ids take precedence over the model's.
  auto it = ids_.find(std::string(content));
  if (it != ids_.end()) return it->second;
  return model.TokenToId(content);
}

std::optional<std::string_view> AddedVocabulary::IdToToken(uint32_t id) const {
  auto it = byId_.find(id);
  if (it == byId_.end()) return std::nullopt;
  return std::string_view(it->second.content);
}

// Decided by the token's text: the id is mapped to its content, which is then looked for among the
// special tokens.
bool AddedVocabulary::IsSpecial(uint32_t id) const {
  auto it = byId_.find(id);
  if (it == byId_.end()) return false;
  for (const AddedToken& t : special_)
    if (t.content == it->second.content) return true;
  return false;
}

size_t AddedVocabulary::ExtraCount(const Unigram& model) const {
  size_t n = 0;
  for (const auto& [content, id] : ids_)
    if (!model.TokenToId(content)) ++n;
  return n;
}

void AddedVocabulary::Add(const std::vector<AddedToken>& tokens, const Unigram& model,
                          const Normalizer* normalizer) {
  std::unordered_set<std::string> specialSet;
  for (const AddedToken& t : special_) specialSet.insert(t.content);
  for (const AddedToken& t : tokens) {
    // All special tokens of the batch are recorded before ids are given out, because the second
    // loop uses the set to keep them out of added_. A repeated text keeps the flags of its first
    // entry.
    if (t.special && !t.content.empty() && !specialSet.count(t.content)) {
      special_.push_back(t);
      specialSet.insert(t.content);
    }
  }
  for (const AddedToken& t : tokens) {
    if (t.content.empty()) continue;
    if (ids_.count(t.content)) continue;  // a token is known by its text
    uint32_t id;
    // The text is not in ids_ at this point, so a hit can only come from the model.
    if (auto known = TokenToId(t.content, model)) {
      id = *known;
    } else {
      auto size = static_cast<uint32_t>(model.VocabSize());
      id = size;
      bool any = false;
      uint32_t max = 0;
      for (const auto& [c, i] : ids_) {
        max = any ? std::max(max, i) : i;
        any = true;
      }
      // With a model of 100 pieces the first new token gets 100 and the next 101. If the added
      // tokens so far all reuse model ids, say up to 5, the new one still starts at 100. With an
      // empty model the ids run 0, 1, 2.
      if (any && (max >= size || size == 0)) id = max + 1;
    }
    ids_[t.content] = id;
    byId_[id] = t;
    if (!specialSet.count(t.content)) added_.push_back(t);
  }
  // The matchers hold copies of the patterns, so they must be rebuilt after each change to the
  // token lists.
  refresh(model, normalizer);
}

void AddedVocabulary::refresh(const Unigram& model, const Normalizer* normalizer) {
  plain_ = Matcher{};
  normalized_ = Matcher{};
  auto addTo = [&](const AddedToken& t) {
    // The lookup can't come back empty, since Add gives an id to each text it puts in either list.
    uint32_t id = *TokenToId(t.content, model);
    if (!t.normalized) {
      plain_.patterns.push_back(t.content);
      plain_.ids.push_back(id);
    } else {
      NormalizedString n = NormalizedString::FromCaller(t.content);
      // The pattern goes through the same normalizer as the input; otherwise, under a lower-casing
      // normalizer, "<ENT>" would never meet its text.
      if (normalizer) normalizer->Normalize(n);
      normalized_.patterns.push_back(n.get());
      normalized_.ids.push_back(id);
    }
  };
  for (const AddedToken& t : special_) addTo(t);
  for (const AddedToken& t : added_) addTo(t);
  plain_.Build();
  normalized_.Build();
}

// Scans left to right and returns tokens and the plain stretches between them, in text order.
// startOffset marks the end of what has been handed out, while i is where the search goes on.
std::vector<AddedVocabulary::Match> AddedVocabulary::findMatches(std::string_view s, const Matcher& m) const {
  std::vector<Match> out;
  if (s.empty()) {
    out.push_back({std::nullopt, {0, 0}});
    return out;
  }
  size_t startOffset = 0;
  size_t i = 0;
  while (i < s.size()) {
    const auto& cands = m.byFirst[static_cast<unsigned char>(s[i])];
    int found = -1;
    for (uint32_t k : cands) {
      const std::string& p = m.patterns[k];
      // Near the end compare sees a shorter piece of s, so a pattern that would run past the end
      // does not match.
      if (s.compare(i, p.size(), p) == 0) {
        found = static_cast<int>(k);
        break;
      }
    }
    if (found < 0) {
      ++i;
      continue;
    }
    size_t start = i, stop = i + m.patterns[static_cast<size_t>(found)].size();
    // The search moves past the match even if it is turned down below. startOffset then stays
    // where it was, so the refused text ends up in the next plain stretch.
    i = stop;
    uint32_t id = m.ids[static_cast<size_t>(found)];
    const AddedToken& tok = byId_.at(id);
    if (encodeSpecialTokens && IsSpecial(id)) continue;
    if (tok.single_word) {
      // The start or end of the text counts as a boundary. If letters are word characters, "cat"
      // is refused inside "concat" but accepted in "a cat".
      bool startSpace = start == 0 || !EndsWithWord(s.substr(0, start));
      bool stopSpace = stop == s.size() || !StartsWithWord(s.substr(stop));
      if (!startSpace || !stopSpace) continue;
    }
    // The lower bound keeps white space that the previous token took by rstrip from being taken
    // again. In "<a>  <b>" the first token may own bytes 0 to 5; the white space starts at 3, yet
    // the second token starts at 5.
    if (tok.lstrip) start = std::max(TrailingSpaceStart(s.substr(0, start)), startOffset);
    if (tok.rstrip) stop += LeadingSpaceLen(s.substr(stop));
    if (startOffset < start) out.push_back({std::nullopt, {startOffset, start}});
    out.push_back({id, {start, stop}});
    startOffset = stop;
  }
  if (startOffset != s.size()) out.push_back({std::nullopt, {startOffset, s.size()}});
  return out;
}

std::vector<Split> AddedVocabulary::splitWith(const NormalizedString& n, const Matcher& m) const {
  std::vector<Split> out;
  // Without patterns the text comes back whole as a single piece, even when it is empty.
  bool none = m.patterns.empty();
  if (none) {
    out.push_back({n, std::nullopt});
    return out;
  }
  for (const Match& match : findMatches(n.get(), m)) {
    NormalizedString slice = n.Slice(match.range.start, match.range.end);
    if (match.id) {
      // The token covers its entire slice, so its offsets run from 0 to the slice's size. It is
      // built before the slice is moved into the result.
      Token t{*match.id, slice.get(), 0, slice.size()};
      out.push_back({std::move(slice), std::vector<Token>{std::move(t)}});
    } else {
      out.push_back({std::move(slice), std::nullopt});
    }
  }
  return out;
}

std::vector<Split> AddedVocabulary::ExtractAndNormalize(const Normalizer* normalizer,
                                                        NormalizedString text) const {
  std::vector<Split> splits;
  for (Split& s : splitWith(text, plain_)) {
    // Empty plain pieces are dropped here, whereas token pieces are kept whatever their length.
    if (s.tokens || !s.normalized.empty()) splits.push_back(std::move(s));
  }
  std::vector<Split> out;
  out.reserve(splits.size());
  for (Split& s : splits) {
    if (s.tokens) {
      out.push_back(std::move(s));
      continue;
    }
    // Pieces already cut out as tokens skipped this step, so a raw match such as "[CLS]" keeps its
    // case under a lower-casing normalizer.
    if (normalizer) normalizer->Normalize(s.normalized);
    for (Split& piece : splitWith(s.normalized, normalized_)) {
      if (piece.tokens || !piece.normalized.empty()) out.push_back(std::move(piece));
    }
  }
  return out;
}

}  // namespace ordavix::lexwire
