/*
 * Compares the HTML that HighlightHTML builds from a text and a list of entities with exact
 * strings, so a change in attribute order or spacing fails too. Score formatting and escaping are
 * tested alone first, since the marks rely on both. The later tests cover which entities get a
 * mark, which attributes and classes it carries, and the pseudonym shown inside it. The tests
 * share no state and can run in any order.
 */
#include "internal/preview/highlight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ordavix::preview {
namespace {

using pii::Entity;

// Offsets are bytes with an exclusive end, so "Anna" at the start of a text is 0 to 4. The default
// score shows up as "0.90", and an empty original or source leaves its attribute out of the mark.
Entity E(std::string label, std::string text, int64_t start, int64_t end, double score = 0.9,
         std::string original = "", std::string source = "") {
  return Entity{std::move(label), std::move(text), start, end, score, std::move(original), std::move(source)};
}

TEST(FormatScore, Table) {
  // Zero, negative and NaN scores give a bare "0", while the tiny positive 0.004 gives "0.00";
  // scores above 1 are capped. Halves round up on the scaled value: 0.995 * 100 is 99.5, hence
  // "1.00". The double 0.995 lies just below the decimal, so printing it directly with two
  // decimals would give "0.99".
  std::vector<std::pair<double, std::string>> cases = {
      {0, "0"},
      {-0.3, "0"},
      {0.85, "0.85"},
      {0.873, "0.87"},
      {0.004, "0.00"},
      {0.005, "0.01"},
      {0.9949, "0.99"},
      {0.995, "1.00"},
      {1.2, "1.00"},
      {0.05, "0.05"},
      {0.1, "0.10"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {std::numeric_limits<double>::infinity(), "1.00"},
      {-std::numeric_limits<double>::infinity(), "0"},
  };
  for (const auto& [score, want] : cases) EXPECT_EQ(formatScore(score), want) << score;
}

TEST(EscapeHTML, FiveCharactersOnly) {
  EXPECT_EQ(detail::escapeHTML("a&b'c<d>e\"f\n\tg ü"), "a&amp;b&#39;c&lt;d&gt;e&#34;f\n\tg ü");
}

TEST(HighlightHTML, NoEntitiesGivesEscapedText) {
  // The third argument adds the <pre> wrapper and the fourth the pseudonyms; without entities the
  // fourth changes nothing.
  EXPECT_EQ(HighlightHTML("A & B <x>", {}, true, false),
            "<pre class=\"pii-preview\">A &amp; B &lt;x&gt;</pre>");
  EXPECT_EQ(HighlightHTML("A & B <x>", {}, false, true), "A &amp; B &lt;x&gt;");
}

TEST(HighlightHTML, OneMark) {
  EXPECT_EQ(HighlightHTML("Anna wrote.", {E("person", "Anna", 0, 4, 0.873)}, false, false),
            "<mark class=\"pii pii-person\" data-label=\"person\" data-score=\"0.87\" data-start=\"0\" "
            "data-end=\"4\">Anna</mark> wrote.");
}

TEST(HighlightHTML, ContentComesFromTheTextNotTheEntity) {
  EXPECT_EQ(HighlightHTML("<b>", {E("x", "ignored", 0, 3, 0)}, false, false),
            "<mark class=\"pii pii-x\" data-label=\"x\" data-score=\"0\" data-start=\"0\" data-end=\"3\">"
            "&lt;b&gt;</mark>");
}

TEST(HighlightHTML, OverlapsAndOutOfRange) {
  const std::string text = "Anna Rossi, Ugo";
  // The shorter "Anna" is listed first, yet the longer entity from the same start wins, and
  // "Rossi" inside it gets no mark of its own. The text has 15 bytes, so the end of 16 makes the
  // last entity invalid: it is dropped whole, not clipped, and "Ugo" stays plain.
  std::vector<Entity> es = {E("person", "Anna", 0, 4), E("person", "Anna Rossi", 0, 10),
                            E("person", "Rossi", 5, 10), E("person", "Ugo", 12, 15 + 1)};
  std::string html = HighlightHTML(text, es, false, false);
  EXPECT_EQ(html,
            "<mark class=\"pii pii-person\" data-label=\"person\" data-score=\"0.90\" data-start=\"0\" "
            "data-end=\"10\">Anna Rossi</mark>, Ugo");
}

TEST(HighlightHTML, SourcesAndOriginals) {
  // Only the source "user" adds a class; "sweep" appears in data-source alone. A non-empty
  // original is escaped in both attributes that show it.
  std::string html =
      HighlightHTML("Ann X [REDACTED]",
                    {E("person", "Ann", 0, 3, 1, "", "user"), E("person", "X", 4, 5, 0, "", "sweep"),
                     E("person", "[REDACTED]", 6, 16, 0.5, "O'Neil", "")},
                    false, false);
  EXPECT_EQ(
      html,
      "<mark class=\"pii pii-person pii-user\" data-label=\"person\" data-score=\"1.00\" data-start=\"0\" "
      "data-end=\"3\" data-source=\"user\">Ann</mark> "
      "<mark class=\"pii pii-person\" data-label=\"person\" data-score=\"0\" data-start=\"4\" "
      "data-end=\"5\" data-source=\"sweep\">X</mark> "
      "<mark class=\"pii pii-person\" data-label=\"person\" data-score=\"0.50\" data-start=\"6\" "
      "data-end=\"16\" data-original=\"O&#39;Neil\" title=\"Redacted: O&#39;Neil\">[REDACTED]</mark>");
}

TEST(HighlightHTML, LabelClassCannotInjectMarkup) {
  struct Case {
    std::string label, klass, dataLabel;
  };
  // The class gets a lower-case label with "-" for each replaced character, while data-label keeps
  // the label and only escapes it. A newline left in "x\npii-user" would give the mark the class
  // of user entities.
  std::vector<Case> cases = {
      {"driver's license number", "pii-driver-s-license-number", "driver&#39;s license number"},
      {"Phone Number", "pii-phone-number", "Phone Number"},
      {"social_security_number", "pii-social_security_number", "social_security_number"},
      // Other punctuation stays as the label has it.
      {"case no.", "pii-case-no.", "case no."},
      {"AHV/AVS number (CH)", "pii-ahv/avs-number-(ch)", "AHV/AVS number (CH)"},
      // Quotes and angle brackets cannot end the attribute, white space and
      // control characters cannot split the class into further classes.
      {"x\" onmouseover=\"alert(1)", "pii-x--onmouseover=-alert(1)", "x&#34; onmouseover=&#34;alert(1)"},
      {"a><script>b&c", "pii-a--script-b-c", "a&gt;&lt;script&gt;b&amp;c"},
      {"Straße\tNr", "pii-straße-nr", "Straße\tNr"},
      {"x\npii-user\x01\xff", "pii-x-pii-user--", "x\npii-user\x01\xff"},
  };
  for (const auto& c : cases) {
    std::string html = HighlightHTML("abc", {E(c.label, "abc", 0, 3)}, false, false);
    EXPECT_EQ(html, "<mark class=\"pii " + c.klass + "\" data-label=\"" + c.dataLabel +
                        "\" data-score=\"0.90\" data-start=\"0\" data-end=\"3\">abc</mark>")
        << c.label;
    EXPECT_EQ(html.find('<', 1), html.find("</mark>")) << c.label;  // one element, nothing injected
  }
}

TEST(HighlightHTML, PseudonymSuperscripts) {
  const std::string text = "Anna Rossi & Rossi";
  // Both names share number 001 because "Rossi" is part of "Anna Rossi"; the letters A and B tell
  // the two forms apart.
  std::vector<Entity> es = {E("person", "Anna Rossi", 0, 10), E("person", "Rossi", 13, 18)};
  std::string html = HighlightHTML(text, es, true, true);
  EXPECT_NE(html.find(">Anna Rossi<sup class=\"pii-pseudo\">[[PII_PERSON_001_A]]</sup></mark> &amp; "),
            std::string::npos)
      << html;
  EXPECT_NE(html.find(">Rossi<sup class=\"pii-pseudo\">[[PII_PERSON_001_B]]</sup></mark></pre>"),
            std::string::npos)
      << html;
  EXPECT_EQ(HighlightHTML(text, es, true, false).find("<sup"), std::string::npos);
}

}  // namespace
}  // namespace ordavix::preview
