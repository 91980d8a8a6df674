/*
 * Finds which entity texts occur in given subjects and replaces those. PlaceCandidates groups the
 * entities by key and looks for all their spellings with one search over the lowered subject.
 * PartPlaces uses it in a fixed order: note marks candidates, resolve turns the marked ones into
 * replacement pairs and finders, and apply substitutes with these.
 */
#include "internal/docs/place_substitution.h"

#include <algorithm>
#include <memory>

#include "internal/base/unicode.h"

namespace ordavix::docs {

PlaceCandidates::PlaceCandidates(const PairSource& pairSource) {
  candidates_.resize(pairSource.keys().size());
  for (std::size_t i = 0; i < pairSource.size(); ++i) {
    std::size_t key = pairSource.keyOf(i);
    if (key == PairSource::kNoKey) continue;
    Candidate& c = candidates_[key];
    const pii::Entity& e = pairSource.entity(i);
    // The first entity of a key fixes the spelling: with "Anna Meier" before "ANNA MEIER", both
    // share one candidate whose orig is "Anna Meier".
    if (c.entities.empty()) {
      std::string_view trimmed = unicode::TrimWhiteSpace(e.Text);
      c.key = pairSource.keys()[key];
      c.orig = std::string(trimmed);
      c.spellings = {c.orig};
      for (std::string& v : spellingVariants(trimmed)) c.spellings.push_back(std::move(v));
    }
    c.entities.push_back(&e);
  }
  buildSearch();
}

// Every spelling of every candidate, folded, in one search.
void PlaceCandidates::buildSearch() {
  std::vector<std::string> folded;
  for (std::size_t i = 0; i < candidates_.size(); ++i) {
    for (const std::string& s : candidates_[i].spellings) {
      folded.push_back(asciiLower(s));
      // Pushed in step with folded, so that a spelling's index here is its index in the search.
      // The pointer leads into candidates_, which must not change from here on.
      spellings_.push_back({i, &s, pii::wordCharAt(s, 0), pii::wordCharBefore(s, s.size())});
    }
  }
  search_ = std::make_unique<pii::GazetteerSearch>(std::move(folded));
}

template <class OnFound>
void PlaceCandidates::forEachOccurring(std::string_view subject, PairMatching matching,
                                       OnFound onFound) const {
  if (subject.empty() || spellings_.empty()) return;
  // Offsets found in the lowered copy are applied to the original subject below, which relies on
  // lowering keeping every byte in its place.
  const pii::Occurrences occ = search_->FindOverlapping(asciiLower(subject));
  if (occ.empty()) return;
  for (std::size_t n = 0; n < spellings_.size(); ++n) {
    const Spelling& spelling = spellings_[n];
    if (occ.of(n).empty() || !onFound(spelling.candidate, true)) continue;  // absent, or already known
    const std::string& s = *spelling.text;
    const Boundaries edges(spelling.startsWord, spelling.endsWord, matching);
    // One accepted place is enough for a spelling. For "Anna" in "Annabel, Anna" as whole words,
    // offset 0 is refused because "b" follows, and offset 9 is accepted.
    for (std::size_t at : occ.of(n)) {
      if (edges.accept(subject, at, at + s.size())) {
        if (!onFound(spelling.candidate, false)) return;
        break;
      }
    }
  }
}

bool PlaceCandidates::anyIn(std::string_view subject) const {
  bool any = false;
  forEachOccurring(subject, PairMatching::Anywhere, [&](std::size_t, bool asking) {
    if (asking) return true;
    any = true;
    return false;  // one is enough
  });
  return any;
}

// Both arguments are kept by reference, so the replacement function too must live until resolve
// has run.
PartPlaces::PartPlaces(const PlaceCandidates& candidates, const ReplacementFunc& replacement)
    : candidates_(candidates), replacement_(replacement), marked_(candidates.all().size(), false) {}

// Both note and apply take the matching from here, so a text is replaced under the same rule by
// which it was marked.
PairMatching PartPlaces::matchingOf(PlaceKind kind) {
  return kind == PlaceKind::Text || kind == PlaceKind::Instruction ? PairMatching::WholeWords
                                                                   : PairMatching::Anywhere;
}

// Marks add up over calls and are read only by resolve; a subject noted afterwards has no effect
// on apply until resolve runs again.
void PartPlaces::note(std::string_view subject, PlaceKind kind) {
  candidates_.forEachOccurring(subject, matchingOf(kind), [&](std::size_t candidate, bool asking) {
    // A candidate marked by an earlier subject or spelling needs no further boundary checks.
    if (asking) return !marked_[candidate];
    marked_[candidate] = true;
    return true;
  });
}

void PartPlaces::resolve() {
  std::vector<ancillaryPair> pairs;
  const auto& all = candidates_.all();
  // A marked candidate whose entities all give back its own text adds no pair.
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!marked_[i]) continue;
    for (const pii::Entity* e : all[i].entities) {
      std::string repl = replacementFor(replacement_, *e);
      if (repl == all[i].orig) continue;  // no change; a later entity of this text may give one
      pairs.push_back({all[i].key, all[i].orig, std::move(repl)});
      break;
    }
  }
  // Longer texts come first, so "Anna Meier" stands ahead of the "Anna" it contains; equal lengths
  // keep candidate order.
  std::stable_sort(pairs.begin(), pairs.end(), [](const ancillaryPair& a, const ancillaryPair& b) {
    return a.orig.size() > b.orig.size();
  });
  // Both lists come from the same pairs, so one answer of the replacement function serves every
  // kind of place.
  plain_ = withVariants(pairs, false);
  encoded_ = withVariants(pairs, true);
  plainFinder_ = std::make_unique<PairFinder>(plain_);
  encodedFinder_ = std::make_unique<PairFinder>(encoded_);
}

// Before resolve, both lists are empty.
const std::vector<ancillaryPair>& PartPlaces::pairs(PlaceKind kind) const {
  return kind == PlaceKind::Target ? encoded_ : plain_;
}

std::string PartPlaces::apply(std::string_view subject, PlaceKind kind) const {
  if (plainFinder_ == nullptr) return std::string(subject);  // not resolved: nothing to replace
  if (kind == PlaceKind::Instruction)
    return replaceInInstruction(subject, *plainFinder_, matchingOf(kind), true);
  return replaceInDecoded(subject, kind == PlaceKind::Target ? *encodedFinder_ : *plainFinder_,
                          matchingOf(kind));
}

}  // namespace ordavix::docs
