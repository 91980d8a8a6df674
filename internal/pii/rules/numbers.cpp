#include "internal/pii/rules/numbers.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/span_index.h"
#include "internal/pii/rules/text_scans.h"
#include "internal/pii/tunables.h"

namespace ordavix::pii {
namespace {

constexpr std::string_view kTypographicApostrophe = "\u2019";
constexpr int kCollisionTries = 99;

bool hasGroupApostrophe(std::string_view written) {
  return written.find('\'') != std::string_view::npos ||
         written.find(kTypographicApostrophe) != std::string_view::npos;
}

// The number without its digit-group apostrophes, read as a decimal.
std::optional<double> parseNumber(std::string_view written) {
  std::string digits;
  digits.reserve(written.size());
  for (std::size_t i = 0; i < written.size();) {
    if (written[i] == '\'') {
      ++i;
    } else if (written.substr(i).starts_with(kTypographicApostrophe)) {
      i += kTypographicApostrophe.size();
    } else {
      digits.push_back(written[i++]);
    }
  }
  double value = 0;
  auto [end, ec] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// The power of ten that roundToSignificant rounds to.
double significantUnit(double x) {
  const int exponent = static_cast<int>(std::floor(std::log(std::fabs(x)) * 0.4342944819032518));
  const int digits = exponent + 1;
  const int keep = std::max(digits - 2, 1);
  return std::pow(10.0, digits - keep);
}

// The rounded value as a 64-bit integer, or nothing when it does not fit.
std::optional<int64_t> toInt64(double rounded) {
  // 2^63 is exact in a double; everything below it converts without overflow.
  constexpr double kLimit = 9223372036854775808.0;
  if (!(rounded < kLimit && rounded >= -kLimit)) return std::nullopt;
  return static_cast<int64_t>(rounded);
}

// r, or the nearest free value r ± m·step, so that two numbers of one text
// do not share a replacement.
int64_t distinctValue(int64_t r, int64_t step, const std::unordered_set<int64_t>& issued) {
  if (!issued.contains(r)) return r;
  for (int64_t m = 1; m <= kCollisionTries; ++m) {
    int64_t delta = 0, up = 0, down = 0;
    if (__builtin_mul_overflow(m, step, &delta)) break;
    if (!__builtin_add_overflow(r, delta, &up) && !issued.contains(up)) return up;
    if (!__builtin_sub_overflow(r, delta, &down) && down > 0 && !issued.contains(down)) return down;
  }
  return r;
}

// A number of 100 or more as the pattern finds it, with its rounding.
struct NumberCandidate {
  int64_t Start = 0;
  int64_t End = 0;
  std::optional<int64_t> Rounded;  // unset when the rounded value does not fit
  int64_t Step = 1;
};

std::vector<NumberCandidate> scanNumbers(std::string_view text);

// The numbers of the text depend on the text alone: found once per text of
// the scans in use.
std::vector<NumberCandidate> numberCandidates(std::string_view text) {
  static constexpr char kKey = 0;
  return TextScans::Remembered(text, &kKey, [&] { return scanNumbers(text); });
}

}  // namespace

double roundToSignificant(double x) {
  if (x == 0) return 0;
  const double unit = significantUnit(x);
  return unit * std::round(x / unit);
}

int64_t roundingStep(double x) {
  if (x == 0) return 1;
  const double unit = std::max(significantUnit(x), 1.0);
  return toInt64(std::trunc(unit)).value_or(INT64_MAX);
}

std::string formatRounded(std::string_view written, int64_t rounded) {
  const std::string s = std::to_string(rounded);
  if (!hasGroupApostrophe(written) || s.size() < 4) return s;
  std::string out;
  out.reserve(s.size() + s.size() / 3);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i > 0 && (s.size() - i) % 3 == 0) out.push_back('\'');
    out.push_back(s[i]);
  }
  return out;
}

std::vector<Entity> DetectNumbers(std::string_view text, const std::vector<Entity>& entities) {
  std::vector<Entity> found;
  const SpanIndex occupied(entities);
  std::unordered_set<int64_t> issued;
  for (const NumberCandidate& c : numberCandidates(text)) {
    // Numbers are taken left to right without overlapping one another, so
    // only the entities passed in can cover this one.
    if (occupied.anyOverlapping(c.Start, c.End)) continue;
    Entity amount = spanEntity(text, c.Start, c.End, "amount", rule_score::kAmount);
    if (c.Rounded) {
      const int64_t distinct = distinctValue(*c.Rounded, c.Step, issued);
      issued.insert(distinct);
      amount.Original = formatRounded(text.substr(c.Start, c.End - c.Start), distinct);
    }
    found.push_back(std::move(amount));
  }
  return found;
}

namespace {

std::vector<NumberCandidate> scanNumbers(std::string_view text) {
  std::vector<NumberCandidate> found;
  const Pattern& pattern = ruleTables().numberPattern;
  std::size_t p = 0;
  while (p < text.size()) {
    // The rest of the text counts as a whole text, so the delimiter after
    // one number can open the next.
    const std::optional<Match> m = pattern.Find(text, p);
    if (!m) break;
    const Span g = m->group(1);
    if (!g.matched() || g.End <= static_cast<int64_t>(p)) break;
    p = static_cast<std::size_t>(g.End);

    const std::optional<double> value = parseNumber(text.substr(g.Start, g.End - g.Start));
    if (!value || *value < 100) continue;
    NumberCandidate c{g.Start, g.End, toInt64(std::round(roundToSignificant(*value))), 1};
    if (c.Rounded) c.Step = roundingStep(*value);
    found.push_back(c);
  }
  return found;
}

}  // namespace

}  // namespace ordavix::pii
