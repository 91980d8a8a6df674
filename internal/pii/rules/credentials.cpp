#include "internal/pii/rules/credentials.h"

#include "internal/pii/rules/contained_merge.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/span_index.h"
#include "internal/pii/tunables.h"

namespace ordavix::pii {
namespace {

struct PatternGroup {
  std::vector<const Pattern*> patterns;
  bool takeGroup1;  // the value after the keyword; otherwise the whole match
  std::string_view label;
  bool phone = false;  // a number that may run into the sentence's punctuation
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
        {all(t.phonePatterns), true, "phone number", true},
        {{&t.imeiPattern}, true, "credential"},
        {{&t.vinPattern}, true, "vehicle registration number"},
        {all(t.gpsPatterns), false, "location"},
        {{&t.gpsKeywordPattern}, true, "location"},
    };
  }();
  return g;
}

bool trimmedAtEnd(char c) { return c == '\t' || c == '\n' || c == ' ' || c == ',' || c == ';'; }

// A phone number's characters include full stops and parentheses, so the
// match takes the full stop that ends the sentence and the parenthesis that
// closes the text around it: "(Telefon: +41 44 123 45 67)." Those are given
// back, a closing parenthesis only while the span holds more closing than
// opening ones, so "(0)" inside the number stays.
int64_t phoneEnd(std::string_view text, int64_t start, int64_t end) {
  int64_t opened = 0, closed = 0;
  for (int64_t i = start; i < end; ++i) {
    opened += text[i] == '(';
    closed += text[i] == ')';
  }
  while (start < end) {
    const char c = text[end - 1];
    if (c == ')' && closed > opened) {
      --closed;
    } else if (c != '.' && !trimmedAtEnd(c)) {
      break;
    }
    --end;
  }
  return end;
}

void collectPINCandidates(CandidateSpans& found, std::string_view text) {
  for (const PatternGroup& group : groups()) {
    for (const Pattern* p : group.patterns) {
      for (const Match& m : p->FindAll(text)) {
        Span span{m.Start, m.End};
        if (group.takeGroup1) {
          span = m.group(1);
          if (!span.matched()) continue;
        }
        while (span.Start < span.End && trimmedAtEnd(text[span.End - 1])) --span.End;
        if (group.phone) span.End = phoneEnd(text, span.Start, span.End);
        if (span.Start < span.End) found.add(span.Start, span.End, group.label, rule_score::kPattern);
      }
    }
  }
}

}  // namespace

MergeResult DetectPINs(std::string_view text, const std::vector<Entity>& entities) {
  // The candidates depend on the text alone: reduced once per text of the
  // scans in use.
  static constexpr char kKey = 0;
  return replaceByTextCandidates(text, &kKey, entities,
                                 [&](CandidateSpans& found) { collectPINCandidates(found, text); });
}

}  // namespace ordavix::pii
