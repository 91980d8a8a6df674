#include "internal/pii/rules/credentials.h"

#include "internal/pii/rules/contained_merge.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/span_index.h"

namespace ordavix::pii {
namespace {

struct PatternGroup {
  std::vector<const Pattern*> patterns;
  bool takeGroup1;  // the value after the keyword; otherwise the whole match
  std::string_view label;
};

std::vector<const Pattern*> all(const std::vector<Pattern>& table) {
  std::vector<const Pattern*> out;
  for (const Pattern& p : table) out.push_back(&p);
  return out;
}

const std::vector<PatternGroup>& groups() {
  static const std::vector<PatternGroup> g = [] {
    const RuleTables& t = ruleTables();
    return std::vector<PatternGroup>{
        {all(t.credentialPatterns), true, "credential"},
        {all(t.secretPatterns), false, "credential"},
        {all(t.phonePatterns), true, "phone number"},
        {{&t.imeiPattern}, true, "credential"},
        {{&t.vinPattern}, true, "vehicle registration number"},
        {all(t.gpsPatterns), false, "location"},
        {{&t.gpsKeywordPattern}, true, "location"},
    };
  }();
  return g;
}

bool trimmedAtEnd(char c) { return c == '\t' || c == '\n' || c == ' ' || c == ',' || c == ';'; }

}  // namespace

MergeResult DetectPINs(std::string_view text, const std::vector<Entity>& entities) {
  CandidateSpans found(text);
  for (const PatternGroup& group : groups()) {
    for (const Pattern* p : group.patterns) {
      for (const Match& m : p->FindAll(text)) {
        Span span{m.Start, m.End};
        if (group.takeGroup1) {
          span = m.group(1);
          if (!span.matched()) continue;
        }
        while (span.Start < span.End && trimmedAtEnd(text[span.End - 1])) --span.End;
        if (span.Start < span.End) found.add(span.Start, span.End, group.label, 0.95);
      }
    }
  }
  return replaceContainedEntities(entities, found.entities());
}

}  // namespace ordavix::pii
