#include "internal/docs/place_substitution.h"

#include <algorithm>
#include <unordered_map>

#include "internal/base/unicode.h"

namespace ordavix::docs {

PlaceCandidates::PlaceCandidates(const std::vector<pii::Entity>& pairSource) {
  std::unordered_map<std::string, std::size_t> byKey;
  for (const pii::Entity& e : pairSource) {
    std::string_view trimmed = unicode::TrimWhiteSpace(e.Text);
    if (trimmed.empty()) continue;
    std::string key = unicode::LowerSimple(trimmed);
    auto [it, fresh] = byKey.emplace(key, candidates_.size());
    if (fresh) {
      Candidate c{key, std::string(trimmed), {std::string(trimmed)}, {}};
      for (std::string& v : spellingVariants(trimmed)) c.spellings.push_back(std::move(v));
      candidates_.push_back(std::move(c));
    }
    candidates_[it->second].entities.push_back(&e);
  }
}

bool PlaceCandidates::anyIn(std::string_view subject) const {
  if (subject.empty()) return false;
  const std::string folded = asciiLower(subject);
  for (const Candidate& c : candidates_) {
    for (const std::string& s : c.spellings) {
      if (containsOriginal(subject, folded, s, PairMatching::Anywhere)) return true;
    }
  }
  return false;
}

PartPlaces::PartPlaces(const PlaceCandidates& candidates, const ReplacementFunc& replacement)
    : candidates_(candidates), replacement_(replacement), marked_(candidates.all().size(), false) {}

PairMatching PartPlaces::matchingOf(PlaceKind kind) {
  return kind == PlaceKind::Text || kind == PlaceKind::Instruction ? PairMatching::WholeWords
                                                                   : PairMatching::Anywhere;
}

void PartPlaces::note(std::string_view subject, PlaceKind kind) {
  if (subject.empty()) return;
  const std::string folded = asciiLower(subject);
  const PairMatching matching = matchingOf(kind);
  const auto& all = candidates_.all();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (marked_[i]) continue;
    marked_[i] = std::any_of(all[i].spellings.begin(), all[i].spellings.end(), [&](const std::string& s) {
      return containsOriginal(subject, folded, s, matching);
    });
  }
}

void PartPlaces::resolve() {
  std::vector<ancillaryPair> pairs;
  const auto& all = candidates_.all();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!marked_[i]) continue;
    for (const pii::Entity* e : all[i].entities) {
      std::string repl = replacementFor(replacement_, *e);
      if (repl == all[i].orig) continue;  // no change; a later entity of this text may give one
      pairs.push_back({all[i].key, all[i].orig, std::move(repl)});
      break;
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const ancillaryPair& a, const ancillaryPair& b) {
    return a.orig.size() > b.orig.size();
  });
  plain_ = withVariants(pairs, false);
  encoded_ = withVariants(pairs, true);
}

const std::vector<ancillaryPair>& PartPlaces::pairs(PlaceKind kind) const {
  return kind == PlaceKind::Target ? encoded_ : plain_;
}

std::string PartPlaces::apply(std::string_view subject, PlaceKind kind) const {
  if (kind == PlaceKind::Instruction) return replaceInInstruction(subject, plain_, matchingOf(kind), true);
  return replaceInDecoded(subject, pairs(kind), matchingOf(kind));
}

}  // namespace ordavix::docs
