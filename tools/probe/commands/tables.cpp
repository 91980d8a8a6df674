// table, pattern: dump a rule table; run one rule pattern over stdin.
#include <string>
#include <vector>

#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/table_registry.h"
#include "tools/probe/probe.h"

namespace ordavix::probe {
namespace {

using nlohmann::ordered_json;
using pii::RuleTables;
using pii::TableKind;

// A list in its built order, a set sorted, a map or a per-language table as
// an object.
ordered_json tableJson(const pii::TableRow& row, const RuleTables& t) {
  // A row holds pointers to members of RuleTables, and its kind tells which of them to follow into
  // t. Reading a member that does not belong to the kind would give the wrong table.
  switch (row.kind) {
    case TableKind::Set:
      return ordered_json(std::vector<std::string>((t.*row.set).begin(), (t.*row.set).end()));
    case TableKind::Map: {
      ordered_json out = ordered_json::object();
      for (const auto& [k, v] : t.*row.map) out[k] = v;
      return out;
    }
    case TableKind::ListsByLang: {
      ordered_json out = ordered_json::object();
      for (const auto& [lang, words] : t.*row.byLang) out[lang] = words;
      return out;
    }
    // Each kind without a case of its own is read as a list, so a new kind stored in another
    // member needs its own case above.
    default:
      return ordered_json(t.*row.list);
  }
}

Command table{"table", "table NAME", [](Args& a) {
                std::string name = a.positional("NAME");
                a.done();
                const pii::TableRow* row = pii::findTable(name);
                // Pattern rows are found by the same lookup but are not for tableJson, so they get
                // the same refusal as an unknown name; the pattern command runs them.
                if (!row || row->isPattern()) throw UsageError("unknown table: " + name);
                printJson(tableJson(*row, pii::ruleTables()));
              }};

ordered_json spanJson(const pii::Span& s) {
  // An unmatched group becomes null instead of being left out, so the later groups keep their
  // index. A group from 3 to 7 gives [3,7].
  if (!s.matched()) return nullptr;
  return ordered_json::array({s.Start, s.End});
}

Command pattern{"pattern", "pattern NAME < text", [](Args& a) {
                  std::string name = a.positional("NAME");
                  a.done();
                  const pii::Pattern* p = pii::ruleTables().pattern(name);
                  // The name is checked before stdin is read, so a wrong name fails at once
                  // instead of waiting for input. A known pattern without matches prints an empty
                  // array.
                  if (!p) throw UsageError("unknown pattern: " + name);
                  auto out = ordered_json::array();
                  for (const pii::Match& m : p->FindAll(readStdin())) {
                    auto groups = ordered_json::array();
                    for (const pii::Span& g : m.Groups) groups.push_back(spanJson(g));
                    out.push_back({{"start", m.Start}, {"end", m.End}, {"groups", groups}});
                  }
                  printJson(out);
                }};

}  // namespace
}  // namespace ordavix::probe
