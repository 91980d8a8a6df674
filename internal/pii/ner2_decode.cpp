// Token scores of the secondary model to begin/inside/outside spans.
#include <algorithm>
#include <cmath>
#include <optional>

#include "internal/base/unicode.h"
#include "internal/pii/ner2.h"
#include "internal/pii/words.h"

namespace ordavix::pii {
namespace {

// The entity label of a tag type, or empty for types that give no entity.
std::string_view labelOfType(std::string_view type) {
  if (type == "PER") return "person";
  if (type == "LOC") return "location";
  if (type == "ORG") return "organization";
  return {};
}

// A run of tokens of one tag type that can still grow. Type is a view into the caller's label
// strings, so those must not change while a span is open.
struct OpenSpan {
  std::string_view Type;
  int64_t Start = 0;
  int64_t End = 0;
  int Count = 0;
  double Sum = 0;
};

}  // namespace

// Splits at the first dash: "B-PER" gives prefix "B" and type "PER". A tag without a dash is all
// type with an empty prefix, so it can extend a span of its type; "O" gives an empty type, which
// ends one.
BIOTag splitBIO(std::string_view tag) {
  if (tag.empty() || tag == "O") return {};
  const std::size_t dash = tag.find('-');
  if (dash == std::string_view::npos) return {{}, tag};
  return {tag.substr(0, dash), tag.substr(dash + 1)};
}

// On a tie the lowest index wins. For the scores {2, 0, 0} the result is index 0 and 1 / (1 + 2 *
// 0.135), about 0.79.
std::pair<std::size_t, double> argmaxSoftmax(std::span<const float> scores) {
  if (scores.empty()) return {0, 0.0};
  std::size_t best = 0;
  for (std::size_t j = 1; j < scores.size(); ++j) {
    if (scores[j] > scores[best]) best = j;
  }
  const double largest = scores[best];
  double sum = 0;
  // Taking off the largest score first keeps the exponents at or below zero, so exp cannot
  // overflow. The best label's own term is then 1, which leaves 1 / sum as its probability.
  for (float s : scores) sum += std::exp(static_cast<double>(s) - largest);
  return {best, sum == 0 ? 0.0 : 1.0 / sum};
}

namespace {

// A token's offsets may hold the white space before its word (the space a
// Metaspace tokenizer folds into the piece): a finding gives it back, so
// that replacing it keeps the words around it apart.
void trimWhiteSpace(std::string_view text, Entity& e) {
  auto at = [&](int64_t i) { return static_cast<std::size_t>(i); };
  while (e.Start < e.End) {
    unicode::Decoded d = unicode::DecodeAt(text, at(e.Start));
    if (!isWhitespace(d.cp)) break;
    e.Start += static_cast<int64_t>(d.len);
  }
  while (e.Start < e.End) {
    unicode::Decoded d = unicode::DecodeBefore(text, at(e.End));
    if (!isWhitespace(d.cp)) break;
    e.End -= static_cast<int64_t>(d.len);
  }
}

}  // namespace

std::vector<Entity> decodeTokenClassification(std::string_view window, const std::vector<ClassToken>& tokens,
                                              const std::vector<float>& scores,
                                              const std::vector<std::string>& labels) {
  std::vector<Entity> out;
  const std::size_t numLabels = labels.size();
  if (numLabels == 0) return out;
  // Whole rows only: 20 scores for 9 labels cover 2 tokens.
  const std::size_t n = std::min(tokens.size(), scores.size() / numLabels);

  std::optional<OpenSpan> open;
  auto close = [&] {
    if (!open) return;
    // Spans of a type without a label are tracked like the others and dropped only here.
    const std::string_view label = labelOfType(open->Type);
    if (!label.empty() && open->Start < open->End) {
      Entity e;
      e.Label = std::string(label);
      e.Start = open->Start;
      e.End = open->End;
      if (e.Start >= 0 && e.End <= static_cast<int64_t>(window.size())) {
        trimWhiteSpace(window, e);
        if (e.Start >= e.End) {
          open.reset();
          return;
        }
        e.Text = std::string(
            window.substr(static_cast<std::size_t>(e.Start), static_cast<std::size_t>(e.End - e.Start)));
      }
      // The mean of the token probabilities: 0.9 and 0.7 give 0.8.
      e.Score = open->Sum / open->Count;
      e.Source = "ner2";
      out.push_back(std::move(e));
    }
    open.reset();
  };

  for (std::size_t i = 0; i < n; ++i) {
    const ClassToken& t = tokens[i];
    // Special and zero-width tokens end the open span, so tokens of one type on both sides give
    // two findings.
    if (t.Special || t.Start >= t.End) {
      close();
      continue;
    }
    auto [best, probability] =
        argmaxSoftmax(std::span<const float>(scores).subspan(i * numLabels, numLabels));
    const BIOTag tag = splitBIO(labels[best]);
    if (tag.Type.empty()) {
      close();
    } else if (tag.Prefix == "B" || !open || open->Type != tag.Type) {
      close();
      // An inside tag also starts a span when none is open or the open one has another type:
      // B-PER, I-LOC gives two.
      open = OpenSpan{tag.Type, t.Start, t.End, 1, probability};
    } else {
      open->End = t.End;
      open->Count += 1;
      open->Sum += probability;
    }
  }
  // A span that reaches the last token has no later token to end it.
  close();
  return out;
}

}  // namespace ordavix::pii
