// DOCX redaction round: extract the body, mark every third word, pseudonymise,
// restore the markers, then underline the originals and redact plainly.
#include <filesystem>
#include <map>

#include "internal/base/error.h"
#include "internal/docs/docx_restore.h"
#include "internal/docs/docx_rewrite.h"
#include "internal/docs/docx_text.h"
#include "internal/docs/docx_underline.h"
#include "internal/pii/pseudonym.h"
#include "tests/fuzz/fuzz_file.h"

namespace {

using ordavix::pii::Entity;

// Every third run of non-space bytes, as body entities.
std::vector<Entity> everyThirdWord(const std::string& text) {
  std::vector<Entity> out;
  int word = 0;
  for (std::size_t i = 0; i < text.size();) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\n' && text[i] != '\t') ++i;
    // The counter moves only for a non-empty run, so words 0, 3, 6 and so on are taken: "a b c d"
    // gives "a" at 0 to 1 and "d" at 6 to 7. Trailing white space leaves i equal to start and adds
    // nothing.
    if (i > start && word++ % 3 == 0) {
      Entity e;
      e.Label = "person";
      e.Text = text.substr(start, i - start);
      e.Start = static_cast<int64_t>(start);
      e.End = static_cast<int64_t>(i);
      out.push_back(std::move(e));
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ordavix;
  std::string src = fuzz::FuzzInputFile(data, size, "input.docx");
  std::string pseudo = fuzz::FuzzFolder() + "/pseudo.docx";
  std::string restored = fuzz::FuzzFolder() + "/restored.docx";
  std::string redacted = fuzz::FuzzFolder() + "/redacted.docx";
  std::error_code ec;
  // The folder is shared by every input of this process, so outputs of an earlier input must go
  // first, or a later step could read a stale file. The error_code overload keeps a missing file
  // from throwing.
  for (const auto* p : {&pseudo, &restored, &redacted}) std::filesystem::remove(*p, ec);
  try {
    std::string body = docs::extractDOCX(src);
    std::vector<Entity> entities = everyThirdWord(body);
    // Offsets here count from the start of each side part's own text, not from the body, so these
    // entities stay in a list of their own.
    std::vector<Entity> side;
    for (const auto& part : docs::ExtractAncillaryTexts(src)) {
      for (auto& e : everyThirdWord(part.Text)) side.push_back(std::move(e));
    }
    docs::RedactDOCXPseudonymsWithAncillary(src, pseudo, entities, {}, side);
    std::vector<Entity> all = entities;
    all.insert(all.end(), side.begin(), side.end());
    docs::PseudonymToOriginal map;
    // The map comes as key to marker and is turned round, because restoring looks up the original
    // by its marker.
    for (const auto& [key, marker] : pii::BuildPseudonymMap(all).Markers) map[marker] = key;
    if (!map.empty()) docs::DepseudonymizeDOCX(pseudo, restored, map);
    std::vector<std::string> terms;
    for (const auto& e : entities) terms.push_back(e.Text);
    // The restored file is written only when there are markers, so this step needs the same
    // condition.
    if (!map.empty()) docs::UnderlineTermsInDOCX(restored, terms);
    docs::RedactDOCXWithAncillaryEntities(src, redacted, entities, nullptr, side);
  } catch (const Error&) {
  }
  return 0;
}
