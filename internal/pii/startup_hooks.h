// Start-up steps that other modules own but that run inside the rule-table
// build order of ruleTables() (internal/pii/rules/rule_tables.h):
// buildLabelThresholds after the web and IP patterns, buildLabelSlugs after
// the protected-category gazetteers. Each builds its module's read-only table
// once; calling it again does nothing.
#pragma once

namespace ordavix::pii {

void buildLabelThresholds();  // the per-label score floors of the detection run
void buildLabelSlugs();       // the label-to-slug table of the pseudonym map

}  // namespace ordavix::pii
