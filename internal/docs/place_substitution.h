// Place substitution: entity texts replaced in the places of a package that
// the body text and the side texts do not cover (picture descriptions, link
// tooltips and targets, content-control names, document variables and
// properties, glossary, charts, SmartArt), asking the replacement function
// only for the texts that actually occur there.
//
//   PlaceCandidates candidates(pairSource);           // once per rewrite
//   PartPlaces places(candidates, replacement);       // once per part
//   for (auto& s : subjects) places.note(s, PlaceKind::Text);
//   places.resolve();                                 // one call per text found, in candidate order
//   std::string out = places.apply(subject, PlaceKind::Text);
//
// How a text matches depends on the place:
//   Text         whole words (a possessive "s" may follow), also in its
//                spelling variants ("Anna_Meier", "CH9300762011623852957")
//   Instruction  as Text, in the arguments of a field instruction (its
//                keyword is kept)
//   Name         anywhere, variants included (bookmark-like names, file names)
//   Target       as Name, with the replacement percent-encoded so that a link
//                target stays a valid URI
// Not thread-safe; the candidates must outlive the places built on them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/docs/pair_substitution.h"
#include "internal/docs/replacement.h"
#include "internal/pii/entity.h"

namespace ordavix::docs {

enum class PlaceKind { Text, Instruction, Name, Target };

// The distinct entity texts of one rewrite (trimmed, compared lower-cased),
// in the order of their first entity, each with its spelling variants.
class PlaceCandidates {
 public:
  struct Candidate {
    std::string key;                           // the trimmed text, lower-cased
    std::string orig;                          // the trimmed text of the first entity
    std::vector<std::string> spellings;        // orig, then its spelling variants
    std::vector<const pii::Entity*> entities;  // every entity of this key, in order
  };
  // The entities must outlive the candidates.
  explicit PlaceCandidates(const PairSource& pairSource);
  explicit PlaceCandidates(const std::vector<pii::Entity>& pairSource)
      : PlaceCandidates(PairSource(pairSource)) {}
  const std::vector<Candidate>& all() const { return candidates_; }
  // Whether any spelling of any candidate occurs in the subject (anywhere).
  bool anyIn(std::string_view subject) const;
  // For each spelling in candidate order: onFound(candidate, true) asks
  // whether it is still wanted (false skips it); onFound(candidate, false)
  // reports that it occurs in the subject under `matching` (false stops).
  template <class OnFound>
  void forEachOccurring(std::string_view subject, PairMatching matching, OnFound onFound) const;

 private:
  void buildSearch();
  struct Spelling {
    std::size_t candidate;
    const std::string* text;
    bool startsWord, endsWord;  // whether it starts, ends with a word character
  };
  std::vector<Candidate> candidates_;
  std::vector<Spelling> spellings_;  // every spelling, in the search's order
  std::unique_ptr<pii::GazetteerSearch> search_;
};

class PartPlaces {
 public:
  PartPlaces(const PlaceCandidates& candidates, const ReplacementFunc& replacement);

  // Marks the candidates that occur in the subject.
  void note(std::string_view subject, PlaceKind kind);
  // Calls the replacement once per marked candidate, in candidate order, with
  // its first entity (or the next one while the replacement equals the text).
  void resolve();
  // Whether resolve found nothing to replace.
  bool empty() const { return plain_.empty(); }

  // The subject with the resolved texts replaced; an instruction keeps its keyword.
  std::string apply(std::string_view subject, PlaceKind kind) const;
  // The pairs a place of this kind is substituted with, and how they match.
  const std::vector<ancillaryPair>& pairs(PlaceKind kind) const;
  static PairMatching matchingOf(PlaceKind kind);

 private:
  const PlaceCandidates& candidates_;
  const ReplacementFunc& replacement_;
  std::vector<bool> marked_;
  std::vector<ancillaryPair> plain_;                         // with variants, replacement as given
  std::vector<ancillaryPair> encoded_;                       // with variants, replacement percent-encoded
  std::unique_ptr<PairFinder> plainFinder_, encodedFinder_;  // built by resolve()
};

}  // namespace ordavix::docs
