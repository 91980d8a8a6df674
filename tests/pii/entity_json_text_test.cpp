/*
 * Holds the direct JSON writer for entities to the exact bytes that nlohmann gives for the same
 * list. Each test sends its entities down two ways: viaNlohmann builds the JSON value and dumps
 * it, and AppendEntitiesJson appends to a string that may already hold text. A table covers the
 * known hard cases, such as broken UTF-8, control bytes and extreme numbers, and a seeded random
 * run covers mixtures of them. The expected text is never spelled out, so the dump settings in
 * viaNlohmann define what is correct.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "internal/base/unicode.h"
#include "internal/pii/entity.h"

namespace ordavix::pii {
namespace {

// What the events carried before: the value built, then dumped.
std::string viaNlohmann(const std::vector<Entity>& entities) {
  // Indent -1 gives one compact line, and false leaves non-ASCII text as it is. The replace
  // handler puts U+FFFD in place of invalid UTF-8; with the default handler the dump would throw
  // on the broken strings below.
  return EntitiesToJson(entities).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The direct text after a prefix, as the App writes it into its payload:
// the prefix must survive, also when a string falls back to nlohmann.
std::string direct(const std::vector<Entity>& entities) {
  std::string out = "{\"gen\":7,\"entities\":";
  AppendEntitiesJson(out, entities);
  return out;
}

Entity Ent(std::string text, double score = 0.5, std::string label = "person", std::string original = "",
           std::string source = "") {
  // The offsets are fixed and do not fit the text, which is fine here because they are only
  // written out as numbers.
  return Entity{std::move(label), std::move(text), 3, 14, score, std::move(original), std::move(source)};
}

std::string controlBytes() {
  std::string s;
  // Starts at the zero byte, so the string has to grow by single characters; a plain literal would
  // end there. DEL at the end is the neighbour case: nlohmann escapes the bytes below 0x20 but
  // writes 0x7F raw.
  for (int b = 0; b < 0x20; ++b) s += static_cast<char>(b);
  s += '\x7F';
  return s;
}

TEST(AppendEntitiesJson, WritesExactlyWhatNlohmannDumps) {
  // JSON has no form for these values, and nlohmann writes null for them.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const int64_t huge = std::numeric_limits<int64_t>::max(), tiny = std::numeric_limits<int64_t>::min();
  struct Case {
    const char* name;
    std::vector<Entity> entities;
  };
  // The broken strings also pin how many replacement characters come out. The surrogate ED A0 80
  // gives three, one for each byte, but F0 9F 98 cut off at the end gives one. In "\xC3(d" the
  // bracket is no continuation byte, so only C3 is replaced and the bracket stays. Number formats
  // count as well: a score of 1 is written 1.0 and 1e-7 is written 1e-07. The string with the zero
  // byte states its length, since it would otherwise be empty.
  const std::vector<Case> cases = {
      {"empty list", {}},
      {"ascii", {Ent("Anna Smith"), Ent("", 0.5, "")}},
      {"accents, CJK and emoji",
       {Ent("Jürgen Größe-Weiß"), Ent("François Lefèvre, Orléans"), Ent("Niccolò Caffè, Forlì"),
        Ent("東京都千代田区"), Ent("Anna 👩‍⚖️ 🇨🇭", 0.5, "pérson")}},
      {"control bytes",
       {Ent(controlBytes()), Ent("a\tb\nc\rd\fe\bf\x01g", 0.5, "\x1F", std::string("\0x", 2), "\x7F")}},
      {"quotes and backslashes", {Ent("\"O'Brien\" \\ C:\\Users\\\"", 0.5, "\\\"", "\"", "\\")}},
      {"lone continuation byte", {Ent("M\x80ller"), Ent("x", 0.5, "\xBF")}},
      {"overlong encodings",
       {Ent("\xC0\xAF"), Ent("\xE0\x80\xAF"), Ent("\xF0\x80\x80\xAF", 0.5, "a", "\xC1\xBF")}},
      {"surrogates", {Ent("\xED\xA0\x80"), Ent("x", 0.5, "p", "", "\xED\xBF\xBF")}},
      {"truncated at the end", {Ent("Zürich \xC3"), Ent("\xE6\x9D"), Ent("x", 0.5, "p", "\xF0\x9F\x98")}},
      {"above U+10FFFF", {Ent("\xF4\x90\x80\x80"), Ent("\xF5\x80\x80\x80"), Ent("\xFF\xFE")}},
      {"invalid in the middle of valid runs",
       {Ent("ab\"c\xC3(d\ne\xE2\x82\xAC", 0.5, "l\xC3\xA4", "\xA4", "q")}},
      {"scores",
       {Ent("a", 0), Ent("a", 1), Ent("a", 0.3), Ent("a", 0.95), Ent("a", 1e-7), Ent("a", 123456789.5),
        Ent("a", -0.0), Ent("a", 0.1 + 0.2), Ent("a", 1.0 / 3.0), Ent("a", 1e21), Ent("a", 5e-324),
        Ent("a", std::numeric_limits<double>::max()), Ent("a", nan), Ent("a", inf), Ent("a", -inf)}},
      {"offsets",
       {Entity{"person", "x", -1, -5, 0.5, "", ""}, Entity{"person", "x", huge, tiny, 0.5, "", ""},
        Entity{"person", "x", 0, 1000000000000, 0.5, "", ""}}},
      {"original and source",
       {Ent("a", 0.5, "amount", "1300"), Ent("a", 0.5, "person", "", "ner2"),
        Ent("a", 0.5, "person", "Müller", "user"), Ent("a", 0.5, "person", "", "")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(direct(c.entities), "{\"gen\":7,\"entities\":" + viaNlohmann(c.entities)) << c.name;
  }
}

// A string of short runs of every kind: ASCII, escapes, well-formed
// multi-byte characters (edge code points among them) and stray bytes.
std::string randomBytes(std::mt19937_64& rng) {
  // The first and last code points of the two, three and four byte forms, and those on both sides
  // of the surrogate gap. U+FFFD is here because a well-formed one must pass through like any
  // other character.
  static const char32_t kEdges[] = {0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x10FFFF};
  std::string s;
  // Zero parts are possible, so empty strings turn up too.
  const int parts = static_cast<int>(rng() % 8);
  for (int i = 0; i < parts; ++i) {
    switch (rng() % 5) {
      case 0:
        // Gives 0x20 to 0x7E, which includes the quote and the backslash.
        s += static_cast<char>(0x20 + rng() % 0x5F);
        break;
      case 1:
        s += static_cast<char>(rng() % 0x20);
        break;
      case 2:
        unicode::AppendUtf8(s, kEdges[rng() % (sizeof kEdges / sizeof *kEdges)]);
        break;
      case 3:
        // The largest value is 0x80 + 0x10FF7F = 0x10FFFF, so the range ends exactly at the last
        // code point. Surrogates can come up; both writers then get the same bytes.
        unicode::AppendUtf8(s, static_cast<char32_t>(0x80 + rng() % 0x10FF80));
        break;
      default:
        // A lone high byte, which can still join with its neighbours into a valid character or a
        // cut one.
        s += static_cast<char>(0x80 + rng() % 0x80);
    }
  }
  return s;
}

TEST(AppendEntitiesJson, MatchesNlohmannOnRandomEntities) {
  // The fixed seed repeats the same byte strings on each run, so a failure can be reproduced.
  std::mt19937_64 rng(20240301);
  std::vector<Entity> entities;
  for (int i = 0; i < 4000; ++i) {
    Entity e;
    e.Label = randomBytes(rng);
    e.Text = randomBytes(rng);
    // The cast uses all 64 bits, so about half of the starts are negative.
    e.Start = static_cast<int64_t>(rng());
    e.End = static_cast<int64_t>(rng() % 100000);
    // Every bit pattern (NaNs, infinities and subnormals included) and
    // model-like scores.
    e.Score = i % 2 ? std::bit_cast<double>(rng()) : std::uniform_real_distribution<double>(0, 1)(rng);
    // Left empty about half the time, so both optional keys are seen present and absent in all
    // combinations.
    if (rng() % 2) e.Original = randomBytes(rng);
    if (rng() % 2) e.Source = randomBytes(rng);
    entities.push_back(std::move(e));
  }
  // One entity at a time first, so that a mismatch stops at the single entity that caused it and
  // prints its bytes in readable form.
  for (const auto& e : entities) {
    std::string out;
    AppendEntitiesJson(out, {e});
    ASSERT_EQ(out, viaNlohmann({e})) << "label " << testing::PrintToString(e.Label) << " text "
                                     << testing::PrintToString(e.Text) << " score " << e.Score;
  }
  // The whole list then checks the commas between entities and the text already written before
  // each of them.
  EXPECT_EQ(direct(entities), "{\"gen\":7,\"entities\":" + viaNlohmann(entities));
}

}  // namespace
}  // namespace ordavix::pii
