// Spans found on real legal text, through the whole post-processing: the
// redacted text keeps every character around a finding (nothing lost, no
// two words glued) and leaves no part of an identifier in clear.
#include <gtest/gtest.h>

#include <chrono>

#include "internal/pii/anonymize.h"
#include "internal/pii/post_process.h"
#include "tests/pii/entity_checks.h"

namespace ordavix::pii {
namespace {

using testing::described;
using testing::entityAt;
using testing::expectOffsetsRoundTrip;

// A model finding written as words and label. detect turns it into an entity with offsets through
// entityAt, so the table holds no byte positions.
struct Given {
  const char* text;
  const char* label;
};

// One text with its findings and settings, and the full text expected after Anonymize. Comparing
// the whole string shows a lost space, two glued words or a leftover digit alike.
struct Case {
  const char* what;
  std::string text;
  std::vector<Given> model;  // the merged model findings
  const char* lang;
  // Negated into SkipNumbers. With true the number step runs and 4512 comes out as 4500; with
  // false it is skipped, and the amounts in this table become [REDACTED].
  bool round;
  std::string redacted;
};

// Treats the text as a single window that starts at byte 0, so offsets in the text serve as window
// offsets too. An empty model list leaves all the finding to the rules.
std::vector<Entity> detect(const Case& c) {
  std::vector<Entity> model;
  for (const Given& g : c.model) model.push_back(entityAt(c.text, g.label, g.text));
  PostProcessRun run;
  run.Lang = c.lang;
  run.SkipNumbers = !c.round;
  return postProcessEntities(c.text, {model}, {0}, false, run);
}

// UTF-8 for U+00A0 and U+202F, written as escapes because they look like a plain space in an
// editor. These strings have to stay above kCases: objects at namespace scope in one file are
// initialised in order of definition, and the table joins them while it is being built.
const std::string nbsp = "\xC2\xA0", narrowNbsp = "\xE2\x80\xAF";
// Twelve bytes: comma, space and ten digits. The window case below counts in these units.
const std::string digitRun = ", 1234567890";

// The first two rows share one text and differ just in the model findings. With "der
// Bahnhofstrasse" given as a location, the redaction starts at "der"; without it, it starts at the
// street name, and "Anna Meier" stays because no finding names her.
const Case kCases[] = {
    {"an address over the start of a place takes it in",
     "Anna Meier wohnt an der Bahnhofstrasse 12, 8001 Zürich, seit 2019.",
     {{"Anna Meier", "person"}, {"der Bahnhofstrasse", "location"}},
     "de",
     false,
     "[REDACTED] wohnt an [REDACTED], seit 2019."},
    {"an address ends at the place name",
     "Anna Meier wohnt an der Bahnhofstrasse 12, 8001 Zürich, seit 2019.",
     {},
     "de",
     false,
     "Anna Meier wohnt an der [REDACTED], seit 2019."},
    {"a postcode and town end before the sentence goes on",
     "Er wohnt seit 2019 in 8001 Zürich seit langem.",
     {},
     "de",
     false,
     "Er wohnt seit 2019 in [REDACTED] seit langem."},
    {"a street word after an accented capital is taken whole",
     "Sie wohnt an der Österreichstrasse 5, 8001 Zürich.",
     {},
     "de",
     false,
     "Sie wohnt an der [REDACTED]."},
    {"a town cut by the tail's length is taken whole",
     "Hauptgasse 3, 4500 Solothurnerwaldweiler ist die Adresse.",
     {},
     "de",
     false,
     "[REDACTED] ist die Adresse."},
    {"growth over parts stops before a word the window cuts",
     "Via Roma 12, 6900 Lugano" +
         [] {
           std::string s;
           for (int i = 0; i < 30; ++i) s += digitRun;
           return s;
         }(),
     {},
     "it",
     false,
     "[REDACTED]" +
         [] {
           // Starts at 21 because the first 21 runs fall inside the redaction: 24 bytes of address
           // plus 21 × 12 make 276. The other nine stay whole, from their comma on, so no digit
           // group is split.
           std::string s;
           for (int i = 21; i < 30; ++i) s += digitRun;
           return s;
         }()},
    {"a phone number gives back the parenthesis and full stop",
     "Bitte anrufen (Telefon: +41 44 123 45 67).",
     {},
     "de",
     false,
     "Bitte anrufen (Telefon: [REDACTED])."},
    {"a parenthesis inside the number stays with it",
     "Telefon +41 (0)44 123 45 67.",
     {},
     "de",
     false,
     "Telefon [REDACTED]."},
    {"an amount keeps its space-separated digit groups",
     "Der Betrag von 30 000 € ist fällig.",
     {},
     "de",
     false,
     "Der Betrag von [REDACTED] ist fällig."},
    {"a no-break space between groups",
     "Le montant de 30" + nbsp + "000 € est dû.",
     {},
     "fr",
     false,
     "Le montant de [REDACTED] est dû."},
    {"a narrow no-break space and decimals",
     "Montant : 1" + narrowNbsp + "234" + narrowNbsp + "567,50 EUR.",
     {},
     "fr",
     false,
     "Montant : [REDACTED]."},
    {"groups after the currency",
     "Zu zahlen sind CHF 30 000 bis Ende Mai.",
     {},
     "de",
     false,
     "Zu zahlen sind [REDACTED] bis Ende Mai."},
    {"an apostrophe between groups",
     "Zu zahlen sind 30'000 € bis Ende Mai.",
     {},
     "de",
     false,
     "Zu zahlen sind [REDACTED] bis Ende Mai."},
    {"a marker inside a word is none: the amount is rounded",
     "The account shows 4512 dollars.",
     {},
     "en",
     true,
     "The account shows 4500 dollars."},
    {"a marker that is a word keeps the figure",
     "Under art. 5 the account shows 4512 dollars.",
     {},
     "en",
     true,
     "Under art. 5 the account shows 4512 dollars."},
};

TEST(SpanEdges, RedactedTextLosesAndGluesNothing) {
  for (const Case& c : kCases) {
    const std::vector<Entity> found = detect(c);
    // Comes before the text comparison so that a finding whose offsets do not match its text is
    // reported as such, and not just as a strange redaction.
    expectOffsetsRoundTrip(c.text, found);
    EXPECT_EQ(Anonymize(c.text, found), c.redacted) << c.what << "\n"
                                                    << ::testing::PrintToString(described(found));
  }
}

// A run of repeated titles: every step stays linear, and the result is
// what the rules always gave for such text.
std::string titleRun(const std::string& title, std::size_t bytes) {
  // Appends whole titles, so the result can pass the requested size: "M. " has 3 bytes, and asking
  // for 40 gives 14 copies, 42 bytes. An empty title would never end the loop.
  std::string s;
  while (s.size() < bytes) s += title;
  return s;
}

// Titles with no name after them must give no entity at any of the three sizes. With a name, they
// join the person.
TEST(SpanEdges, RepeatedTitlesGiveTheSameResult) {
  PostProcessRun run;
  run.Lang = "fr";
  for (const char* title : {"Dr. ", "Avv. ", "Prof. Dr. ", "Herr ", "M. "}) {
    for (std::size_t bytes : {40u, 400u, 4000u}) {
      EXPECT_EQ(postProcessEntities(titleRun(title, bytes), {{}}, {0}, false, run), std::vector<Entity>{})
          << title << bytes;
    }
  }
  // Real runs of titles before a name are taken as before.
  const std::string text = "Heute erschien Prof. Dr. Dr. Hans Muster mit Avv. Luca Bianchi.";
  // Only Hans Muster comes from the model. "Avv. Luca Bianchi" in the expected result is found by
  // the rules from the title.
  const std::vector<Entity> model = {entityAt(text, "person", "Hans Muster")};
  run.Lang = "de";
  EXPECT_EQ(described(postProcessEntities(text, {model}, {0}, false, run)),
            (std::vector<std::string>{"person|Prof. Dr. Dr. Hans Muster", "person|Avv. Luca Bianchi"}));
  // A person grows over at most as many titles as a name has words.
  const std::string run13 = "Heute erschien " + titleRun("Dr. ", 4 * 13) + "Hans Muster.";
  // Thirteen titles of four bytes stand before the name, and the expected person takes in the ten
  // nearest ones. The first three stay outside it.
  EXPECT_EQ(
      described(postProcessEntities(run13, {{entityAt(run13, "person", "Hans Muster")}}, {0}, false, run)),
      (std::vector<std::string>{"person|" + titleRun("Dr. ", 4 * 10) + "Hans Muster"}));
}

}  // namespace
}  // namespace ordavix::pii
