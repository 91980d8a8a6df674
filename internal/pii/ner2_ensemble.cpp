// Merging the secondary model's findings into the main pipeline's list.
#include <algorithm>

#include "internal/base/spans.h"
#include "internal/base/unicode.h"
#include "internal/pii/ner2.h"
#include "internal/pii/rules/org_signal.h"
#include "internal/pii/rules/steps.h"
#include "internal/pii/tunables.h"

namespace ordavix::pii {
namespace {

enum class Kind { None, Person, Place, Organisation };

Kind kindOf(std::string_view label) {
  const std::string lower = unicode::LowerSimple(label);
  if (lower == "person") return Kind::Person;
  if (lower == "location") return Kind::Place;
  if (lower == "organization" || lower == "company name") return Kind::Organisation;
  return Kind::None;
}

// Whether the secondary model classified all of the entity's text (its
// surrounding white space aside); every text counts as seen without `seen`.
bool wasSeen(const Entity& e, std::string_view text, const std::vector<ByteRange>* seen) {
  if (!seen) return true;
  const auto length = static_cast<int64_t>(text.size());
  int64_t start = std::clamp<int64_t>(e.Start, 0, length);
  int64_t end = std::clamp<int64_t>(e.End, start, length);
  const std::string_view inner = unicode::TrimWhiteSpace(
      text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
  if (!inner.empty()) {
    start = inner.data() - text.data();
    end = start + static_cast<int64_t>(inner.size());
  }
  for (const ByteRange& r : *seen) {
    if (r.Start <= start && end <= r.End) return true;
  }
  return false;
}

}  // namespace

std::vector<Entity> ensembleWithNER2(const std::vector<Entity>& entities,
                                     const std::vector<Entity>& secondary, std::string_view text,
                                     std::string_view lang, const std::vector<ByteRange>* seen) {
  // Confident secondary findings that nothing of the list covers; compared
  // with the list only, so two of them may overlap each other.
  std::vector<Entity> candidates;
  for (const Entity& s : secondary) {
    if (kindOf(s.Label) == Kind::None || !(s.Score >= kNER2ConfidentFrom)) continue;
    bool covered = false;
    for (const Entity& e : entities) {
      if (spansOverlap(s.Start, s.End, e.Start, e.End)) {
        covered = true;
        break;
      }
    }
    if (!covered) candidates.push_back(s);
  }
  if (!candidates.empty()) candidates = FilterFalsePositivesWithLang(candidates, text, lang);

  // Weak person, place and organisation findings of the main pipeline stay
  // only when the secondary model confirms them (or could not see them).
  std::vector<Entity> kept;
  kept.reserve(entities.size() + candidates.size());
  for (const Entity& e : entities) {
    const Kind kind = kindOf(e.Label);
    const bool weak = kind != Kind::None && e.Source.empty() && e.Score > 0 && e.Score < kNER2WeakBelow;
    bool drop = weak && !(kind == Kind::Organisation && entityHasOrgSignal(e.Text)) && wasSeen(e, text, seen);
    if (drop) {
      for (const Entity& s : secondary) {
        if (kindOf(s.Label) == kind && spansOverlap(s.Start, s.End, e.Start, e.End)) {
          drop = false;
          break;
        }
      }
    }
    if (!drop) kept.push_back(e);
  }
  kept.insert(kept.end(), std::make_move_iterator(candidates.begin()),
              std::make_move_iterator(candidates.end()));
  return kept;
}

}  // namespace ordavix::pii
