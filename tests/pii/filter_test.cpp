/*
 * Runs single entities and small lists through FilterFalsePositivesWithLang and checks what comes
 * back: the text, the label, the offsets, the order and the number of entities. A table drives the
 * first test with one row per behaviour, many of them in pairs that sit on either side of a limit.
 * entityAt builds each input by finding a piece in the text, so a row needs no hand-counted
 * offsets. The later tests cover what one row cannot show: the word limit, the effect of one
 * entity on another, the order of the result and the choice of language.
 */
#include "internal/pii/rules/filter.h"

#include <gtest/gtest.h>

#include "tests/pii/rule_case.h"

namespace ordavix::pii {
namespace {

using testing::entityAt;

// One entity through the filter: which step fires, on which label, at its edges.
struct Case {
  // Printed in failure messages only. No assertion checks that this step was the one that acted,
  // and rows may share a name, as the plausibility rows do.
  const char* step;
  // The surroundings count as well as the entity: "1500" is dropped after "art. 5:" but kept after
  // "for the goods:", and "Muster" grows to "Prof. Dr. Muster" because of the words before it.
  const char* text;
  // The label decides which steps apply: "Bahnhof" is dropped as a location but kept as a website,
  // and "Vertrag" is dropped as an organization but kept as a location.
  const char* label;
  // In a new row, make sure piece does not occur earlier in text by chance, inside another word
  // for instance. The entity would then get other offsets and other neighbours than the row
  // intends.
  const char* piece;                // the entity: the first occurrence of piece in text
  // A null pointer here is not the same as an empty string: it tells the test to expect no entity
  // at all.
  const char* want;                 // the kept text, or nullptr when dropped
  // The default lets rows leave this out. Only the two kept date-like rows set it, since there
  // "date of birth" and "Passport Expiration Date" both come back as "date".
  const char* wantLabel = nullptr;  // the kept label when it changes
};

const Case kCases[] = {
    {"date-like label", "Geboren am 12.03.1980 in Bern", "date of birth", "12.03.1980", "12.03.1980", "date"},
    {"date-like label", "Ablauf: 03/29", "Passport Expiration Date", "03/29", "03/29", "date"},
    {"date-like label without a digit fails its check", "Geboren gestern in Bern", "date of birth", "gestern",
     nullptr},
    {"phrase boundary", "Es zahlt Hans Muster durch die Post.", "person", "Hans Muster durch die Post",
     "Hans Muster"},
    {"boundary word first", "Es zahlt mit Hans Muster.", "person", "mit Hans Muster", nullptr},
    {"phrase boundary, not name-like", "Es zahlt Bern durch die Post.", "location", "Bern durch die Post",
     "Bern durch die Post"},
    {"comma before lower case", "Es erschien Mario Rossi, il ricorrente.", "person",
     "Mario Rossi, il ricorrente", "Mario Rossi"},
    {"comma before capital", "Es erschien Rossi, Mario heute.", "person", "Rossi, Mario", "Rossi, Mario"},
    {"leading role noun", "Es erschien il ricorrente Mario Rossi.", "person", "il ricorrente Mario Rossi",
     "Mario Rossi"},
    {"empty", "Es erschien    heute.", "person", "   ", nullptr},
    {"pronouns", "Es erschien lui, ich.", "email", "lui, ich", nullptr},
    {"colon and pronoun", "Es erschien Name: ich.", "person", "Name: ich", nullptr},
    {"three characters with a digit", "Die Firma A-1 zahlt.", "organization", "A-1", nullptr},
    {"four characters", "Die Firma AB-1 zahlt.", "organization", "AB-1", "AB-1"},
    {"three letters", "Die Firma Ari zahlt.", "organization", "Ari", "Ari"},
    {"short name, not name-like", "Die Nummer A-1 gilt.", "credential", "A-1", "A-1"},
    {"address of 5 bytes", "Wohnhaft Via 1 in Bern.", "address", "Via 1", nullptr},
    {"address of 6 bytes", "Wohnhaft Via 12 in Bern.", "address", "Via 12", "Via 12"},
    // Markers count as whole words: "or" inside "for" is none.
    {"amount near 'art.'", "Paid under art. 5: 1500 in total.", "amount", "1500", nullptr},
    {"amount near 'for'", "Paid for the goods: 1500 in total.", "amount", "1500", "1500"},
    {"citation word and number", "Siehe art. 12 des Gesetzes.", "person", "art.", nullptr},
    {"citation word and Roman number", "See chapter IV of it.", "organization", "chapter", nullptr},
    {"first line", "Hans Muster\nBahnhofstrasse 1", "person", "Hans Muster\nBahnhofstrasse 1", "Hans Muster"},
    {"first line of one byte", "H\nMuster", "website", "H\nMuster", nullptr},
    {"leading white space", "Name:  \tAnna Muster\nBern", "website", "  \tAnna Muster\nBern", "Anna Muster"},
    {"person with titles", "Es erschien Prof. Dr. Muster.", "person", "Muster", "Prof. Dr. Muster"},
    {"hyphenated surname", "Es erschien Anna Meier-Ott heute.", "person", "Anna Meier", "Anna Meier-Ott"},
    {"surname after title", "Es erschien Dr. Hans Muster heute.", "person", "Dr. Hans", "Dr. Hans Muster"},
    // A name at the start of the text grows like one further in.
    {"hyphenated surname at offset 0", "Anna Meier-Ott kam.", "person", "Anna Meier", "Anna Meier-Ott"},
    {"surname after title at offset 0", "Dr. Hans Muster kam.", "person", "Dr. Hans", "Dr. Hans Muster"},
    {"organisations not extended", "Es erschien Prof. Dr. Muster.", "organization", "Muster", "Muster"},
    {"leading noise", "Es gilt und vertrag Muster Holding heute.", "organization",
     "und vertrag Muster Holding", "Muster Holding"},
    {"trailing noise", "Es zahlt Hans Muster und der heute.", "person", "Hans Muster und der", "Hans Muster"},
    {"only punctuation", "Tel.: -- / --", "phone number", "-- / --", nullptr},
    {"form-field label", "Geburtsdatum: 1.1.1990", "location", "Geburtsdatum:", nullptr},
    {"title word", "Unterschrift: Avv.", "location", "Avv.", nullptr},
    {"elided title", "Firmato dall'avvocato.", "location", "dall'avvocato", nullptr},
    {"role noun first", "Es spricht Kl\u00E4ger Muster.", "location", "Kl\u00E4ger Muster", nullptr},
    {"single letter", "Punkt b gilt.", "website", "b", nullptr},
    {"bracketed mark", "Punkt (ii) gilt.", "credential", "(ii)", nullptr},
    {"function word", "Bern und Zug", "location", "und", nullptr},
    {"citation number", "Siehe Art. 12", "credential", "Art. 12", nullptr},
    {"generic place", "Am Bahnhof warten.", "location", "Bahnhof", nullptr},
    {"generic place as website", "Am Bahnhof warten.", "website", "Bahnhof", "Bahnhof"},
    {"form-field word", "Anschrift", "location", "Anschrift", nullptr},
    {"form-field after noise", "Die Anschrift", "location", "Die Anschrift", nullptr},
    {"stop word", "Bern jedoch Zug", "location", "jedoch", nullptr},
    {"generic noun", "Der Vertrag gilt.", "organization", "Vertrag", nullptr},
    {"generic noun as location", "Der Vertrag gilt.", "location", "Vertrag", "Vertrag"},
    {"generic nouns with slash", "Der K\u00E4ufer/Verk\u00E4ufer zahlt.", "person",
     "K\u00E4ufer/Verk\u00E4ufer", nullptr},
    {"generic role phrase", "Es zahlt die K\u00E4ufer heute.", "person", "die K\u00E4ufer", nullptr},
    {"lower case after byte 2", "Es zahlt acme solutions heute.", "organization", "acme solutions", nullptr},
    {"lower case at byte 2", "Z acme holding zahlt.", "organization", "acme holding", "acme holding"},
    {"lower-case organisation keyword", "Die anstalt zahlt.", "organization", "anstalt", "anstalt"},
    {"all-caps heading", "VERTRAG\nDer vertrag gilt.", "organization", "VERTRAG", nullptr},
    {"all-caps heading as location", "VERTRAG\nDer vertrag gilt.", "location", "VERTRAG", "VERTRAG"},
    {"camel case of 15", "Es zahlt MusterHoldingBern heute.", "organization", "MusterHoldingBern", nullptr},
    {"camel case of 14", "Es zahlt MusterHoldingZH heute.", "organization", "MusterHoldingZH", nullptr},
    {"camel case of 13", "Es zahlt MusterHolding1 heute.", "organization", "MusterHolding", "MusterHolding"},
    // Character counts against byte counts, and an invalid byte, which is no letter.
    {"three characters in four bytes", "Die Firma \u00C4-1 zahlt.", "organization", "\u00C4-1", nullptr},
    {"four characters in five bytes", "Die Firma \u00C4B-1 zahlt.", "organization", "\u00C4B-1", "\u00C4B-1"},
    {"invalid byte",
     "Die Firma A\xFF"
     "B zahlt.",
     "organization",
     "A\xFF"
     "B",
     nullptr},
    {"address of 5 bytes in 4 characters", "Feld R\u00FCti gilt.", "address", "R\u00FCti", nullptr},
    {"address of 6 bytes in 5 characters", "Feld R\u00FCtli gilt.", "address", "R\u00FCtli", "R\u00FCtli"},
    {"first line of two bytes, one character", "\u00C4\nMuster", "website", "\u00C4\nMuster", "\u00C4"},
    {"camel case of 14 characters in 15 bytes", "Es zahlt M\u00FCsterHoldingZ heute.", "organization",
     "M\u00FCsterHoldingZ", "M\u00FCsterHoldingZ"},
    {"lower case at byte 0", "acme holding zahlt.", "organization", "acme holding", "acme holding"},
    {"lower case at byte 1", "(acme holding) zahlt.", "organization", "acme holding", "acme holding"},
    {"lower case at byte 3", "Es acme holding zahlt.", "organization", "acme holding", nullptr},
    // Steps for name-like labels leave other labels alone.
    {"comma, not name-like", "Tel. 044 123 45 67, intern", "phone number", "044 123 45 67, intern",
     "044 123 45 67, intern"},
    {"citation word, not name-like", "Siehe art. 12 des Gesetzes.", "location", "art.", "art."},
    {"leading noise, not name-like", "Es gilt und vertrag Muster Holding heute.", "location",
     "und vertrag Muster Holding", "und vertrag Muster Holding"},
    {"trailing noise, not name-like", "Es zahlt Hans Muster und der heute.", "location",
     "Hans Muster und der", "Hans Muster und der"},
    {"lower case, not name-like", "Mail an anna@example.ch heute", "email", "anna@example.ch",
     "anna@example.ch"},
    {"camel case, not name-like", "Es zahlt MusterHoldingBern heute.", "website", "MusterHoldingBern",
     "MusterHoldingBern"},
    // A leading role noun is stripped only from names; any other label is then dropped as a phrase led by it.
    {"role noun, not name-like, then a phrase led by it", "Es erschien il ricorrente Mario Rossi.",
     "location", "il ricorrente Mario Rossi", nullptr},
    {"plausibility check", "Tel. 1234", "phone number", "1234", nullptr},
    {"plausibility check", "Tel. 12345", "phone number", "12345", "12345"},
    {"plausibility check passed", "Es erschien Hans Muster heute.", "person", "Hans Muster", "Hans Muster"},
};

// Each row is filtered alone, so no result here can depend on an overlap with another entity.
// Rules that need two entities have their own test below.
TEST(FilterFalsePositives, EachStep) {
  for (const Case& c : kCases) {
    std::string text = c.text;
    Entity e = entityAt(text, c.label, c.piece);
    // All rows run under "de", so a row for a boundary word needs a German one, such as "durch" or
    // "mit". The Italian rows still work: "il ricorrente" is stripped from the front of a name
    // under this language too.
    std::vector<Entity> got = FilterFalsePositivesWithLang({e}, text, "de");
    // A dropped entity leaves an empty result, so there is no text, label or offset to compare and
    // the loop goes on to the next row.
    if (c.want == nullptr) {
      // The message tests for an empty result before it reads got[0], so the expression is valid
      // in either state.
      EXPECT_TRUE(got.empty()) << c.step << ": kept \"" << (got.empty() ? "" : got[0].Text) << "\"";
      continue;
    }
    // This has to be an ASSERT because the next lines read got[0]. A failure ends the whole test,
    // so the rows after the failing one are not run.
    ASSERT_EQ(got.size(), 1u) << c.step << ": dropped";
    EXPECT_EQ(got[0].Text, c.want) << c.step;
    // Unless a row names a new label, the old one must survive, even where the text was cut or
    // extended.
    EXPECT_EQ(got[0].Label, c.wantLabel ? c.wantLabel : c.label) << c.step;
    // Steps may move either end: "Hans Muster durch die Post" loses its tail, "Anna Meier" grows
    // to "Anna Meier-Ott". Comparing the text alone would not notice offsets that were left
    // behind.
    testing::expectOffsetsRoundTrip(text, got);
  }
}

// Pins the largest number of words a person may have. The twelve names have no comma, title, noise
// word or line break, so that the word count is what separates the two person checks.
TEST(FilterFalsePositives, TwelveWordsPassThirteenDrop) {
  std::string twelve = "Anna Berta Carla Dora Emil Fritz Greta Hans Ida Jakob Karl Lena";
  EXPECT_EQ(FilterFalsePositivesWithLang({entityAt(twelve, "person", twelve)}, twelve, "de").size(), 1u);
  // One more plain name is the only difference from the text above, which takes the count from 12
  // to 13.
  std::string thirteen = twelve + " Moritz";
  EXPECT_TRUE(FilterFalsePositivesWithLang({entityAt(thirteen, "person", thirteen)}, thirteen, "de").empty());
  // The same thirteen words stay when labelled as a location, so the limit must not be applied to
  // every label.
  EXPECT_EQ(FilterFalsePositivesWithLang({entityAt(thirteen, "location", thirteen)}, thirteen, "de").size(),
            1u);
}

TEST(FilterFalsePositives, AmountDroppedByOverlapWithTheWholeInput) {
  // A window free of citation markers, so only the overlap decides.
  std::string text = "Die Muster 1500 AG";
  // The amount covers bytes 11 to 15 and the company name bytes 4 to 18, so the amount lies wholly
  // inside the other entity.
  Entity amount = entityAt(text, "amount", "1500");
  // The amount comes first on purpose. A filter that compared it only with entities already kept
  // would not have met the company name yet and would let the amount through.
  std::vector<Entity> input{amount, entityAt(text, "company name", "Muster 1500 AG")};
  std::vector<Entity> got = FilterFalsePositivesWithLang(input, text, "de");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Label, "company name");
  // The control run: without the company name the same amount in the same text stays, which shows
  // that the drop above came from the overlap.
  EXPECT_EQ(FilterFalsePositivesWithLang({amount}, text, "de").size(), 1u);
}

TEST(FilterFalsePositives, KeepsInputOrderAndNeverAdds) {
  std::string text = "Hans Muster und Anna Meier sowie der Vertrag, Tel. 12345";
  // The list is deliberately not in text order: "Anna Meier" comes before "Hans Muster", although
  // the text has them the other way round. Sorting by offset inside the filter would therefore
  // fail the test.
  std::vector<Entity> input{entityAt(text, "person", "Anna Meier"), entityAt(text, "organization", "Vertrag"),
                            entityAt(text, "person", "Hans Muster"), entityAt(text, "phone number", "12345")};
  std::vector<Entity> got = FilterFalsePositivesWithLang(input, text, "de");
  // "Vertrag" sits between two kept entities, so its removal must close the gap without disturbing
  // the order of the others.
  EXPECT_EQ(testing::texts(got), (std::vector<std::string>{"Anna Meier", "Hans Muster", "12345"}));
  // An empty list must stay empty even though the text is full of names: the filter judges
  // findings and does not search for new ones.
  EXPECT_TRUE(FilterFalsePositivesWithLang({}, text, "de").empty());
}

// The same entity under each language: the boundary words of that language,
// or all of them for "unknown", an empty code and any other code.
TEST(FilterFalsePositives, LanguageTable) {
  // One row holds the expected text for each language column. Where a column repeats piece
  // unchanged, the word is no boundary in that language.
  struct Row {
    const char* text;
    const char* piece;
    const char* en;
    const char* de;
    const char* fr;
    const char* it;
    const char* unknown;
  };
  // Each row uses a boundary word of a single language. "durch", for instance, cuts "Hans Muster
  // durch Boten" to "Hans Muster" under "de" and "unknown" but leaves it whole under "en", "fr"
  // and "it".
  const Row rows[] = {
      {"Es zahlt Hans Muster durch Boten.", "Hans Muster durch Boten", "Hans Muster durch Boten",
       "Hans Muster", "Hans Muster durch Boten", "Hans Muster durch Boten", "Hans Muster"},
      {"Paga Mario Rossi tramite Banca.", "Mario Rossi tramite Banca", "Mario Rossi tramite Banca",
       "Mario Rossi tramite Banca", "Mario Rossi tramite Banca", "Mario Rossi", "Mario Rossi"},
      {"Paid by Anna Smith via Courier.", "Anna Smith via Courier", "Anna Smith", "Anna Smith via Courier",
       "Anna Smith via Courier", "Anna Smith via Courier", "Anna Smith"},
      {"Payé Jean Dupont avec Banque.", "Jean Dupont avec Banque", "Jean Dupont avec Banque",
       "Jean Dupont avec Banque", "Jean Dupont", "Jean Dupont avec Banque", "Jean Dupont"},
  };
  for (const Row& r : rows) {
    std::string text = r.text;
    Entity e = entityAt(text, "person", r.piece);
    // Seven runs per row. "unknown", the empty code and "es" share one expected value, because a
    // code without its own word list must fall back to all lists and not to none.
    const std::pair<const char*, const char*> langs[] = {
        {"en", r.en},           {"de", r.de},    {"fr", r.fr},     {"it", r.it},
        {"unknown", r.unknown}, {"", r.unknown}, {"es", r.unknown}};
    for (auto [lang, want] : langs) {
      // The braces copy e into a new list, so each language starts from the uncut entity and not
      // from the result of the run before.
      std::vector<Entity> got = FilterFalsePositivesWithLang({e}, text, lang);
      // The message names both piece and language, since the same row is run seven times and the
      // text alone would not tell which run failed.
      ASSERT_EQ(got.size(), 1u) << r.piece << " / " << lang;
      EXPECT_EQ(got[0].Text, want) << r.piece << " / " << lang;
    }
  }
}

}  // namespace
}  // namespace ordavix::pii
