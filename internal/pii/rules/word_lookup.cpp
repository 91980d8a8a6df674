/*
 * Answers word membership from hash sets that are filled on the first call, one per listed table.
 * The sets hold views into the tables' strings and are found by the address of the list, so the
 * tables must neither move nor change afterwards.
 */
#include "internal/pii/rules/word_lookup.h"

#include <array>
#include <unordered_set>
#include <utility>

#include "internal/pii/rules/rule_tables.h"

namespace ordavix::pii {

namespace {

using WordHashSet = std::unordered_set<std::string_view>;

struct ListSets {
  std::vector<std::pair<const WordList*, WordHashSet>> sets;

  ListSets() {
    const RuleTables& t = ruleTables();
    for (const WordList* list :
         {&t.stopWords, &t.titleWords, &t.roleNouns, &t.articleWords, &t.pronounWords, &t.genericNouns,
          &t.genericOrgWords, &t.genericPlaceWords, &t.formFieldLabelWords, &t.orgKeywords, &t.elidedArticles,
          &t.phraseBoundaryWords}) {
      add(list);
    }
    // Bound by reference, because &list must be the address of the table's own list, the one that
    // callers pass to inList.
    for (const auto& [lang, list] : t.phraseBoundaryWordsByLang) add(&list);
  }

  void add(const WordList* list) {
    WordHashSet set(list->begin(), list->end());
    sets.emplace_back(list, std::move(set));
  }
};

}  // namespace

bool inList(const WordList& list, std::string_view word) {
  static const ListSets lists;
  for (const auto& [l, set] : lists.sets)
    if (l == &list) return set.contains(word);
  return inSortedList(list, word);
}

}  // namespace ordavix::pii
