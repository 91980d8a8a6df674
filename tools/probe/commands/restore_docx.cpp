// restore-docx: a pseudonymised DOCX with its markers replaced by the originals.
#include "internal/docs/docx_restore.h"
#include "tools/probe/outputs.h"
#include "tools/probe/probe.h"

namespace ordavix::probe {
namespace {

// The keys are the pseudonyms and the values the originals. A single value that is not a string
// refuses the whole map, so no partly filled map is ever returned.
docs::PseudonymToOriginal readMap(const std::string& path) {
  nlohmann::json j = readJsonFile(path);
  if (!j.is_object()) throw UsageError("--map must hold a JSON object pseudonym -> original");
  docs::PseudonymToOriginal out;
  for (const auto& [pseudonym, original] : j.items()) {
    if (!original.is_string()) throw UsageError("--map values must be strings");
    out[pseudonym] = original.get<std::string>();
  }
  return out;
}

Command restoreDocx{"restore-docx", "restore-docx SRC DST --map FILE", [](Args& a) {
                      std::string src = a.positional("SRC");
                      std::string dst = a.positional("DST");
                      std::string mapFile = a.require("map");
                      a.done();
                      refuseOutputOverInputs("depseudonymize", dst, {src, mapFile});
                      // readMap runs as an argument and so finishes before DepseudonymizeDOCX is
                      // entered: a bad map file ends the command before any restoring starts. The
                      // line below is printed only if the call returns without throwing.
                      docs::DepseudonymizeDOCX(src, dst, readMap(mapFile));
                      printJson({{"written", dst}});
                    }};

}  // namespace
}  // namespace ordavix::probe
