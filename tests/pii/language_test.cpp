// DetectLanguage: the four rule languages, the length rules and the cut.
#include "internal/pii/language.h"

#include <gtest/gtest.h>

#include <string>

namespace ordavix::pii {
namespace {

TEST(DetectLanguage, FourLanguages) {
  struct Case {
    const char* text;
    const char* lang;
  } cases[] = {
      {"The tenant shall pay the rent on the first day of each month to the landlord.", "en"},
      {"Der Mieter zahlt die Miete jeweils am ersten Tag des Monats an den Vermieter.", "de"},
      {"Le locataire paie le loyer le premier jour de chaque mois au propriétaire.", "fr"},
      {"L'inquilino paga l'affitto il primo giorno di ogni mese al proprietario.", "it"},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectLanguage(c.text), c.lang) << c.text;
}

TEST(DetectLanguage, ShortTextIsUnknownAndLengthCountsBytes) {
  EXPECT_EQ(DetectLanguage(""), "unknown");
  EXPECT_EQ(DetectLanguage(std::string(19, 'a')), "unknown");  // 19 bytes: no guess
  // Other languages are never answered, however clear.
  EXPECT_EQ(DetectLanguage("Это предложение написано на русском языке и ни на каком другом."), "unknown");
  EXPECT_EQ(DetectLanguage("これは日本語で書かれた文章です。他の言語ではありません。"), "unknown");
  // A stray invalid byte does not hide the language of the rest.
  EXPECT_EQ(
      DetectLanguage("Der Mieter zahlt die Miete \xff jeweils am ersten Tag des Monats an den Vermieter."),
      "de");
}

TEST(DetectLanguage, SampleIsCutBackToACharacterStart) {
  std::string base(1999, 'a');
  EXPECT_EQ(detail::languageSample(base + "\xc3\xa9" + "zz").size(), 1999u);  // é spans 1999..2000
  EXPECT_EQ(detail::languageSample(std::string(1998, 'a') + "\xe2\x82\xac" + "z").size(),
            1998u);  // € spans 1998..2000
  EXPECT_EQ(detail::languageSample(std::string(2000, 'a') + "\xc3\xa9").size(), 2000u);
  EXPECT_EQ(detail::languageSample("short").size(), 5u);
}

}  // namespace
}  // namespace ordavix::pii
