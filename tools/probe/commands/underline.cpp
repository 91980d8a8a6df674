// underline: a copy of a DOCX with the runs holding the given terms underlined.
//
// Underlining rewrites a file in place, and only a file this program has just
// written: the source is copied into a temporary file beside DST, which is
// underlined and then renamed to DST, so DST appears only when all succeeded.
#include "internal/base/error.h"
#include "internal/base/temp_output.h"
#include "internal/docs/docx_underline.h"
#include "internal/docs/package_copy.h"
#include "internal/docs/same_path.h"
#include "tools/probe/outputs.h"
#include "tools/probe/probe.h"

namespace ordavix::probe {
namespace {

std::vector<std::string> readTerms(const std::string& path) {
  nlohmann::json j = readJsonFile(path);
  if (!j.is_array()) throw UsageError("--terms must hold a JSON array of strings");
  std::vector<std::string> out;
  for (const auto& term : j) {
    if (!term.is_string()) throw UsageError("--terms must hold a JSON array of strings");
    out.push_back(term.get<std::string>());
  }
  return out;
}

Command underline{
    "underline", "underline SRC DST --terms FILE", [](Args& a) {
      std::string src = a.positional("SRC");
      std::string dst = a.positional("DST");
      std::string termsFile = a.require("terms");
      a.done();
      refuseOutputOverInputs("underline", dst, {src, termsFile});
      std::vector<std::string> terms = readTerms(termsFile);
      // The package is checked before it is copied anywhere.
      docs::CheckPackageBeforeCopy(src, {"underline", "open", docs::kUnderlineTempPrefix, false});
      std::string bytes = readFile(src);
      TempOutput copy(dst, docs::kUnderlineTempPrefix);  // removed unless committed
      copy.write(bytes, "write copy");
      copy.close("close temp");
      docs::UnderlineTermsInDOCX(copy.path(), terms);
      copy.commit();
      printJson({{"written", dst}});
    }};

}  // namespace
}  // namespace ordavix::probe
