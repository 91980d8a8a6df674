// The ensemble of the main list with the secondary model's findings, and
// the organisation-signal test it uses.
#include <gtest/gtest.h>

#include "internal/pii/ner2.h"
#include "internal/pii/rules/org_signal.h"

namespace ordavix::pii {
namespace {

// A text in which every entity below is cut from its own words.
const std::string kText =
    "Charlotte Wanamaker traf Brunhild und Crookes in Sheboygan bei Barbarella und Aeroflot Northrup AG "
    "sowie Wheatstone Banca.";

// Builds an entity on the first occurrence of the phrase in kText, with End exclusive: "Brunhild"
// becomes 25-33. A phrase that occurs twice could be placed at its first position alone.
Entity at(std::string_view label, std::string_view phrase, double score, std::string_view source = "") {
  const std::size_t start = kText.find(phrase);
  // Without the throw a mistyped phrase would give Start -1, and a case could pass for the wrong
  // reason.
  if (start == std::string::npos) throw std::runtime_error("phrase not in text");
  return Entity{std::string(label),
                std::string(phrase),
                static_cast<int64_t>(start),
                static_cast<int64_t>(start + phrase.size()),
                score,
                "",
                std::string(source)};
}
// The source "ner2" marks a finding as the secondary model's; describe shows it as a "/ner2"
// suffix.
Entity ner2(std::string_view label, std::string_view phrase, double score) {
  return at(label, phrase, score, "ner2");
}

// Flattens entities to "label:text/source" in list order. Scores and offsets are left out, so
// tests that depend on them compare whole entities instead.
std::vector<std::string> describe(const std::vector<Entity>& list) {
  std::vector<std::string> out;
  for (const Entity& e : list)
    out.push_back(e.Label + ":" + e.Text + (e.Source.empty() ? "" : "/" + e.Source));
  return out;
}

// A secondary finding joins the list when it scores at least 0.9, is a person, location or
// organization, and shares no byte with an entity of the list. The blocking entity's label plays
// no part: an address over "Sheboygan bei" keeps out the location "Sheboygan" at 0.99. Additions
// keep the order of the secondary list, not that of the text: "Aeroflot Northrup" precedes
// "Brunhild" although it stands later.
TEST(EnsembleWithNER2, AddsConfidentFindingsThatOverlapNothing) {
  struct Case {
    const char* what;
    std::vector<Entity> list, secondary;
    std::vector<std::string> want;
  } cases[] = {
      {"0.93 added", {}, {ner2("person", "Crookes", 0.93)}, {"person:Crookes/ner2"}},
      {"0.9 added", {}, {ner2("location", "Sheboygan", 0.9)}, {"location:Sheboygan/ner2"}},
      {"0.89 not added", {}, {ner2("person", "Crookes", 0.89)}, {}},
      {"a label without kind is not added", {}, {ner2("date", "Crookes", 0.99)}, {}},
      {"any overlapping entity blocks",
       {at("address", "Sheboygan bei", 0.9)},
       {ner2("location", "Sheboygan", 0.99)},
       {"address:Sheboygan bei"}},
      {"candidates are not compared with each other",
       {},
       {ner2("person", "Barbarella", 0.95), ner2("organization", "Barbarella", 0.97)},
       {"person:Barbarella/ner2", "organization:Barbarella/ner2"}},
      {"kept entities come first, additions after",
       {at("email", "Wheatstone", 0.3)},
       {ner2("organization", "Aeroflot Northrup", 0.99), ner2("person", "Brunhild", 0.91)},
       {"email:Wheatstone", "organization:Aeroflot Northrup/ner2", "person:Brunhild/ner2"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(ensembleWithNER2(c.list, c.secondary, kText, "de")), c.want) << c.what;
  }
}

// A finding of the main list is dropped when its score lies above 0 and below 0.75, it has no
// source, it names a person, place or organisation, and no secondary finding of the same kind
// overlaps it. An organisation has one more way to stay: a legal form or keyword in its own text.
// The confirming score does not matter, 0.3 is enough, though 0.9 is needed to add a finding.
TEST(EnsembleWithNER2, VetoesWeakUnconfirmedNamesPlacesAndOrganisations) {
  // Something of the secondary model's in the text, far from the cases.
  const Entity elsewhere = ner2("location", "Sheboygan", 0.5);
  struct Case {
    const char* what;
    Entity e;
    std::vector<Entity> secondary;
    bool kept;
  } cases[] = {
      {"weak person dropped", at("person", "Brunhild", 0.6), {}, false},
      {"0.74 dropped", at("person", "Brunhild", 0.74), {}, false},
      {"0.75 kept", at("person", "Brunhild", 0.75), {}, true},
      {"score 0 kept", at("person", "Brunhild", 0), {}, true},
      {"label case does not matter", at("Person", "Brunhild", 0.6), {}, false},
      {"weak place dropped", at("location", "Crookes", 0.5), {}, false},
      {"other labels kept", at("email", "Brunhild", 0.1), {}, true},
      {"a source keeps it: quoted", at("person", "Brunhild", 0.5, "quoted"), {}, true},
      {"a source keeps it: user", at("organization", "Barbarella", 0.5, "user"), {}, true},
      {"confirmed by an overlapping person",
       at("person", "Charlotte Wanamaker", 0.6),
       {ner2("person", "Wanamaker", 0.4)},
       true},
      {"a weak confirmation counts", at("person", "Brunhild", 0.6), {ner2("person", "Brunhild", 0.3)}, true},
      {"another kind does not confirm",
       at("person", "Brunhild", 0.6),
       {ner2("location", "Brunhild", 0.99)},
       false},
      {"touching is not overlapping",
       at("person", "Charlotte", 0.6),
       {ner2("person", "Wanamaker", 0.99)},
       false},
      {"organisation with a legal-form suffix kept",
       at("organization", "Aeroflot Northrup AG", 0.6),
       {},
       true},
      {"organisation with a keyword kept", at("organization", "Wheatstone Banca", 0.6), {}, true},
      {"organisation without signal dropped", at("organization", "Barbarella", 0.6), {}, false},
      {"keyword organisation at 0.5 without signal dropped",
       at("organization", "Barbarella", 0.5),
       {},
       false},
      {"company name confirmed by a secondary organisation",
       at("company name", "Barbarella", 0.6),
       {ner2("organization", "Barbarella", 0.7)},
       true},
      {"company name without confirmation dropped", at("company name", "Barbarella", 0.6), {}, false},
      {"a place with a suffix is not an organisation",
       at("location", "Aeroflot Northrup AG", 0.6),
       {},
       false},
  };
  // The extra finding is needed because a text without any secondary finding vetoes nothing, so
  // the cases with an empty secondary list would keep their entity. At 0.5 it is too weak to be
  // added itself, and it overlaps none of the cases, so it confirms none either.
  for (const auto& c : cases) {
    std::vector<Entity> secondary = c.secondary;
    secondary.push_back(elsewhere);
    std::vector<Entity> out = ensembleWithNER2({c.e}, secondary, kText, "de");
    // The front is compared, not the size, since a dropped entity can still leave a result:
    // "Charlotte" (0-9) is vetoed, while "Wanamaker" (10-19) at 0.99 overlaps nothing and is
    // added. A kept entity stands before the additions.
    EXPECT_EQ(!out.empty() && out.front() == c.e, c.kept) << c.what;
  }
}

// All four entities are weak and unconfirmed, so the seen ranges alone decide which of them stay.
TEST(EnsembleWithNER2, OnlyTextTheModelSawCanVeto) {
  const Entity inside = at("person", "Brunhild", 0.6);
  // Covers the spaces around the name too, 24-34, which still lies within the seen part and is
  // vetoed like the bare name.
  const Entity padded{"person", " Brunhild ", inside.Start - 1, inside.End + 1, 0.6, "", ""};
  const Entity beyond = at("person", "Wheatstone", 0.6);
  // Runs over the end of the seen part: it spans 63-86 while the model stopped at 81. Part of it
  // was never classified, so the model's silence proves nothing and it stays.
  const Entity across = at("organization", "Barbarella und Aeroflot", 0.6);
  const std::vector<Entity> secondary = {ner2("location", "Sheboygan", 0.5)};
  const int64_t seenEnd = kText.find("Aeroflot") + 3;  // the model stopped inside "Aeroflot"
  const std::vector<ByteRange> seen = {{0, seenEnd}};
  auto out = ensembleWithNER2({inside, padded, across, beyond}, secondary, kText, "de", &seen);
  EXPECT_EQ(describe(out),
            (std::vector<std::string>{"organization:Barbarella und Aeroflot", "person:Wheatstone"}));
  // Without the ranges the whole text counts as seen.
  EXPECT_TRUE(ensembleWithNER2({inside, padded, across, beyond}, secondary, kText, "de").empty());
  // Two seen parts: an entity must lie wholly within one of them.
  const std::vector<ByteRange> parts = {{0, inside.Start + 3}, {inside.Start + 3, inside.End}};
  // The name spans 25-33 and the parts are 0-28 and 28-33. Together they cover it, but neither
  // holds it whole, so it is kept. The size of 1 counts the name alone, as the secondary finding
  // at 0.5 is not added.
  EXPECT_EQ(ensembleWithNER2({inside}, secondary, kText, "de", &parts).size(), 1u);
}

TEST(EnsembleWithNER2, ANameInTwoWindowsIsAddedTwice) {
  // The same span from two overlapping windows stays twice, as found.
  const Entity first = ner2("person", "Crookes", 0.95);
  Entity second = first;
  // The differing score tells the two apart, so the checks below also prove that the order is kept
  // and that the higher score does not replace the lower.
  second.Score = 0.97;
  auto out = ensembleWithNER2({}, {first, second}, kText, "de");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], first);
  EXPECT_EQ(out[1], second);
}

// The test looks at the text alone and knows no label. Limiting it to organisations is up to the
// ensemble, which is why a location reading "Aeroflot Northrup AG" is still vetoed above.
TEST(EntityHasOrgSignal, KeywordsAndLegalForms) {
  struct Case {
    const char* text;
    bool signal;
  } cases[] = {
      {"Aeroflot Northrup AG", true},  // legal-form suffix
      {"Rossi Costruzioni S.r.l.", true},
      {"Wheatstone Banca", true},  // organisation keyword
      {"(Bank),", true},           // normalised before the lookup
      {"Wheatstone\tBANK", true},
      {"Barbarella", false},
      {"Bankhallen", false},  // a keyword inside a word is none
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(entityHasOrgSignal(c.text), c.signal) << c.text;
}

}  // namespace
}  // namespace ordavix::pii
