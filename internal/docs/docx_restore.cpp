#include "internal/docs/docx_restore.h"

#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/docs/package_copy.h"
#include "internal/docs/pair_substitution.h"
#include "internal/docs/replacement.h"
#include "internal/docs/same_path.h"
#include "internal/pii/entity.h"

namespace ordavix::docs {
namespace {

constexpr std::string_view kDepseudoTempPrefix = ".ordavix-depseudo-";

// Whether an entry (by cleaned name) is one whose text is restored:
// "word/document.xml", "word/footnotes.xml", "word/endnotes.xml",
// "word/comments.xml", and every name beginning "word/header" or "word/footer".
bool isTextBearingPart(std::string_view name) {
  return name == "word/document.xml" || name == "word/footnotes.xml" || name == "word/endnotes.xml" ||
         name == "word/comments.xml" || name.starts_with("word/header") || name.starts_with("word/footer");
}

// One entity per non-empty pseudonym (Text = the pseudonym, all else empty),
// in the map's order.
std::vector<pii::Entity> pseudonymEntities(const PseudonymToOriginal& map) {
  std::vector<pii::Entity> out;
  out.reserve(map.size());
  for (const auto& [pseudonym, original] : map) {
    if (pseudonym.empty()) continue;
    pii::Entity e;
    e.Text = pseudonym;
    out.push_back(std::move(e));
  }
  return out;
}

// The map's value for the entity's Text, looked up exactly. The function
// refers to the map, which must outlive it.
ReplacementFunc restoreReplacement(const PseudonymToOriginal& map) {
  // The map outlives every call: both live for one DepseudonymizeDOCX.
  return [&map](const pii::Entity& e) {
    auto it = map.find(e.Text);
    return it != map.end() ? it->second : e.Text;  // not a pseudonym: no pair
  };
}

}  // namespace

void DepseudonymizeDOCX(const std::string& src, const std::string& dst, const PseudonymToOriginal& map) {
  if (SamePath(src, dst)) throw Error::Wrap("depseudonymize", ErrOverwritesSource);
  if (map.empty()) throw Error("depseudonymize: empty pseudonym map");

  const std::vector<pii::Entity> entities = pseudonymEntities(map);
  const ReplacementFunc replacement = restoreReplacement(map);
  // Markers are matched anywhere, not as whole words: a translation may glue
  // them to the words around them.
  const PartTransform restore = [&](std::string_view part) {
    return rewriteAncillaryXML(part, entities, replacement, PairMatching::Anywhere);
  };
  CopyPackage(src, dst, {"depseudonymize", "open src", kDepseudoTempPrefix, true},
              [&](std::string_view name) { return isTextBearingPart(name) ? restore : PartTransform{}; });
}

}  // namespace ordavix::docs
