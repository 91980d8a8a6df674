/*
 * Builds the read-only tables behind the rule detectors from the rows of the table registry.
 * Lists, sets and maps are filled as their row is reached, while patterns only join a batch that
 * is compiled after the last row. A row that derives its content from other tables must therefore
 * stand after them and cannot use a compiled pattern. The function ruleTables keeps one instance
 * for the whole process.
 */
#include "internal/pii/rules/rule_tables.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "internal/base/error.h"
#include "internal/pii/rules/table_data.h"
#include "internal/pii/rules/table_registry.h"

namespace ordavix::pii {

bool contains(const WordSet& set, std::string_view key) { return set.find(key) != set.end(); }

// A missing key and a key with an empty value both give an empty view. The view points into the
// map, so it is valid only while the entry is.
std::string_view lookup(const StringMap& map, std::string_view key) {
  auto it = map.find(key);
  return it == map.end() ? std::string_view() : std::string_view(it->second);
}

namespace {

// Collects the patterns in build order and compiles them in one go. The
// compiles are independent of one another, so they share a few threads (a
// handful of address patterns take most of the time); the first failure in
// build order is the one reported.
class PatternBatch {
 public:
  // Keeps the address of the target, which must not move or go away before compile has run.
  void add(Pattern& into, std::string name, std::string expr, bool splitTail = false) {
    jobs_.push_back({&into, std::move(name), std::move(expr), splitTail, std::nullopt});
  }
  // A pattern table: its members are named NAME[1], NAME[2], ... in file order.
  void table(std::vector<Pattern>& into, std::string_view name, bool splitTail) {
    std::vector<std::string> exprs = tableLines(name);
    // Sized in full before any address is taken; growing the vector later could move the patterns
    // the jobs point to.
    into.resize(exprs.size());
    for (std::size_t i = 0; i < exprs.size(); ++i) {
      add(into[i], std::string(name) + "[" + std::to_string(i + 1) + "]", std::move(exprs[i]), splitTail);
    }
  }

  void compile() {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      // fetch_add gives each index to exactly one thread, and a thread writes only to its own job
      // and that job's target, so no lock is needed.
      for (std::size_t k; (k = next.fetch_add(1)) < jobs_.size();) {
        Job& job = jobs_[k];
        // An exception that left a thread's function would end the program, so the error is stored
        // and thrown again after the joins.
        try {
          *job.into = job.splitTail ? Pattern(job.name, job.expr, Pattern::RepeatedTail::Split)
                                    : Pattern(job.name, job.expr);
        } catch (const Error& e) {
          job.error = e;
        }
      }
    };
    // hardware_concurrency may return 0, which the clamp turns into 1. The calling thread works
    // too: n = 8 starts 7 threads.
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < n; ++i) threads.emplace_back(work);
    work();
    for (std::thread& th : threads) th.join();
    for (const Job& job : jobs_) {
      if (job.error) throw *job.error;
    }
  }

 private:
  struct Job {
    Pattern* into;
    std::string name;
    std::string expr;
    bool splitTail;
    std::optional<Error> error;
  };
  std::vector<Job> jobs_;
};

WordSet wordSet(std::string_view name) {
  std::vector<std::string> lines = tableLines(name);
  return WordSet(lines.begin(), lines.end());
}

StringMap stringMap(std::string_view name) {
  StringMap out;
  for (auto& [k, v] : tablePairs(name)) {
    // emplace would silently keep the first value of a repeated key, so the repeat is reported as
    // an error.
    if (!out.emplace(std::move(k), std::move(v)).second) {
      throw Error("rule table " + std::string(name) + ": repeated key");
    }
  }
  return out;
}

// Builds one row's table into t; a pattern only joins the batch.
void buildRow(const TableRow& row, RuleTables& t, PatternBatch& batch) {
  switch (row.kind) {
    case TableKind::Pattern:
      batch.add(t.*row.pattern, std::string(row.name), row.derive ? row.derive(t) : tableLine(row.name));
      return;
    case TableKind::PatternTable:
      batch.table(t.*row.patterns, row.name, row.splitTail);
      return;
    case TableKind::WordList:
      t.*row.list = stringSet(tableLines(row.name));
      return;
    case TableKind::Gazetteer:
      t.*row.list = buildGazetteer(tableLines(row.name), row.gazetteer);
      return;
    case TableKind::WrittenList:
      t.*row.list = tableLines(row.name);
      return;
    case TableKind::DerivedList:
      // Called at once with the half-built tables, so it sees only what earlier rows have filled.
      t.*row.list = row.deriveList(t);
      return;
    case TableKind::Set:
      t.*row.set = wordSet(row.name);
      return;
    case TableKind::Map:
      t.*row.map = stringMap(row.name);
      return;
    case TableKind::ListsByLang:
      // Each language has a table of its own, named after the row with a dot and the language
      // added.
      for (std::string_view lang : kRuleLanguages) {
        (t.*row.byLang)[std::string(lang)] =
            stringSet(tableLines(std::string(row.name) + "." + std::string(lang)));
      }
      return;
  }
}

}  // namespace

RuleTables RuleTables::Build() {
  RuleTables t;
  PatternBatch batch;  // patterns join in build order and are compiled at the end
  for (const TableRow& row : tableRegistry()) buildRow(row, t, batch);
  // Has to run before t is returned, since the jobs point into t.
  batch.compile();
  return t;
}

std::vector<const Pattern*> RuleTables::patterns() const {
  std::vector<const Pattern*> out;
  for (const TableRow& row : tableRegistry()) {
    if (row.kind == TableKind::Pattern) out.push_back(&(this->*row.pattern));
    if (row.kind == TableKind::PatternTable) {
      for (const Pattern& p : this->*row.patterns) out.push_back(&p);
    }
  }
  return out;
}

// Collects all patterns on each call and compares names one by one. A member of a pattern table is
// found under its numbered name, the first ending in [1]; an unknown name gives nullptr.
const Pattern* RuleTables::pattern(std::string_view name) const {
  for (const Pattern* p : patterns()) {
    if (p->name() == name) return p;
  }
  return nullptr;
}

const WordList& RuleTables::phraseBoundaryWordsFor(std::string_view lang) const {
  // Static, so the reference returned for an unknown language stays valid.
  static const WordList kNone;
  auto it = phraseBoundaryWordsByLang.find(lang);
  return it == phraseBoundaryWordsByLang.end() ? kNone : it->second;
}

namespace {
// Ends the process on an Error, so no caller of ruleTables has to handle a failed build.
RuleTables buildOrStop() {
  try {
    return RuleTables::Build();
  } catch (const Error& e) {
    std::fprintf(stderr, "ordavix: cannot build the rule tables: %s\n", e.what());
    std::abort();
  }
}
}  // namespace

const RuleTables& ruleTables() {
  // The first caller pays for the whole build, and threads that arrive meanwhile wait for it.
  static const RuleTables tables = buildOrStop();
  return tables;
}

}  // namespace ordavix::pii
