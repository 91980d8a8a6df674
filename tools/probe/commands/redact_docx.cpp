// redact-docx, samepath: the DOCX rewriter and the same-file guard.
#include "internal/docs/docx_rewrite.h"
#include "internal/docs/extract.h"
#include "internal/docs/same_path.h"
#include "internal/pii/anonymize.h"
#include "tools/probe/outputs.h"
#include "tools/probe/probe.h"

namespace ordavix::probe {
namespace {

// Takes a flat JSON object whose values are all strings. An empty object gives an empty map, while
// one value of another type refuses the whole file with a UsageError and exit code 2. A file that
// cannot be opened or parsed gives an Error from readJsonFile instead.
pii::PseudonymOverrides readOverrides(const std::string& path) {
  pii::PseudonymOverrides out;
  nlohmann::json j = readJsonFile(path);
  if (!j.is_object()) throw UsageError("--overrides must hold a JSON object");
  for (const auto& [key, value] : j.items()) {
    if (!value.is_string()) throw UsageError("--overrides values must be strings");
    out[key] = value.get<std::string>();
  }
  return out;
}

// As saving a reviewed document does: the body text is swept for further
// occurrences of the reviewed texts, which are replaced too.
Command redactDocx{
    "redact-docx", "redact-docx SRC DST --entities FILE [--ancillary FILE] [--pseudo] [--overrides FILE]",
    [](Args& a) {
      // Positionals are taken before the options here, so SRC and DST must stand ahead of every
      // option on the command line, as the usage line shows.
      std::string src = a.positional("SRC");
      std::string dst = a.positional("DST");
      std::string entitiesFile = a.require("entities");
      auto ancillaryFile = a.value("ancillary");
      bool pseudo = a.flag("pseudo");
      auto overridesFile = a.value("overrides");
      a.done();
      // Has to come before the first read and the rewrite, so that a DST naming an input is
      // refused while that file is still intact. Optional files that were not given are empty
      // optionals and are skipped.
      refuseOutputOverInputs("redact", dst, {src, entitiesFile, ancillaryFile, overridesFile});
      std::vector<pii::Entity> body = readEntitiesFile(entitiesFile);
      std::vector<pii::Entity> side =
          ancillaryFile ? readEntitiesFile(*ancillaryFile) : std::vector<pii::Entity>{};
      pii::PseudonymOverrides overrides =
          overridesFile ? readOverrides(*overridesFile) : pii::PseudonymOverrides{};
      // Only the body entities drive the sweep, not those of the side parts. The result stays a
      // list of its own because the two branches below hand it on differently.
      std::vector<pii::Entity> sweep = pii::SweepMissedOccurrences(docs::ExtractText(src), body);
      docs::RewriteResult result;
      if (pseudo) {
        result = docs::RedactDOCXPseudonymsWithAncillaryAndSweep(src, dst, body, overrides, side, sweep);
      } else {
        // This rewriter call has no sweep argument, so the swept entities join the body list: 3
        // reviewed and 2 swept ones go in as 5, the reviewed ones first.
        body.insert(body.end(), sweep.begin(), sweep.end());
        result = docs::RedactDOCXWithAncillaryEntities(src, dst, body, nullptr, side);
      }
      auto warnings = nlohmann::ordered_json::array();
      for (const auto& w : result.Warnings) warnings.push_back(w);
      printJson({{"written", dst}, {"warnings", warnings}});
    }};

// Prints the answer of the same test that refuseOutputOverInputs applies to each input, so a
// refused DST can be checked by hand.
Command samepath{"samepath", "samepath A B", [](Args& a) {
                   std::string first = a.positional("A");
                   std::string second = a.positional("B");
                   a.done();
                   printJson(docs::SamePath(first, second));
                 }};

}  // namespace
}  // namespace ordavix::probe
