/*
 * Scores the spans of one window and turns the strong ones into entities. The three size checks
 * come first, because the loops then index scores, labels and words without bounds checks. Each
 * logit passes a cheap comparison before the sigmoid is computed, and the rounded score decides.
 * Overlapping spans and several labels for one span all stay in the result, which MergeEntities
 * later thins out.
 */
#include <cmath>

#include "internal/base/error.h"
#include "internal/pii/span_model.h"

namespace ordavix::pii {

// The floor is tested against this rounded value, so a logit of -0.85 (sigmoid 0.2994) becomes
// 0.30 and still reaches a floor of 0.3.
double spanScore(float logit) {
  double p = 1.0 / (1.0 + std::exp(-static_cast<double>(logit)));
  return std::round(100.0 * p) / 100.0;
}

namespace {

// A logit below this has a sigmoid under kMinSpanScore - 0.01, so its
// rounded score is under the floor whatever the rounding: such spans (nearly
// all of them) are dropped without computing the exponential.
float surelyBelowFloor() {
  // The inverse of the sigmoid: a floor of 0.3 gives p = 0.29 and a limit of ln(0.29 / 0.71),
  // about -0.895.
  const double p = kMinSpanScore - 0.01;
  return static_cast<float>(std::log(p / (1.0 - p)));
}

}  // namespace

std::vector<Entity> decodeLogits(const std::vector<float>& scores, const modelInputs& in,
                                 std::string_view window, const std::vector<std::string>& labels) {
  const int64_t W = in.W, maxWidth = in.maxWidth, K = in.K;
  const int64_t expected = W * maxWidth * K;
  if (static_cast<int64_t>(scores.size()) != expected) {
    throw Error("decode: logits length " + std::to_string(scores.size()) + " != expected " +
                std::to_string(expected) + " (W=" + std::to_string(W) +
                " \u00d7 maxWidth=" + std::to_string(maxWidth) + " \u00d7 K=" + std::to_string(K) + ")");
  }
  if (static_cast<int64_t>(labels.size()) != K) {
    throw Error("decode: labels length " + std::to_string(labels.size()) + " != K " + std::to_string(K));
  }
  if (static_cast<int64_t>(in.words.size()) != W) {
    throw Error("decode: words length " + std::to_string(in.words.size()) + " != W " + std::to_string(W));
  }
  static const float kSkipBelow = surelyBelowFloor();
  std::vector<Entity> out;
  for (int64_t i = 0; i < W; ++i) {
    // k is the width less one. Stopping at the last word skips the spans that encodeBatchIfFits
    // masked with 0.
    for (int64_t k = 0; k < maxWidth && i + k < W; ++k) {
      const Word& first = in.words[static_cast<std::size_t>(i)];
      const Word& last = in.words[static_cast<std::size_t>(i + k)];
      // Scores lie by start word, then width, then label: with maxWidth 12 and K 3, start 2 and k
      // 1 begin at (2 * 12 + 1) * 3 = 75.
      const float* row = scores.data() + (i * maxWidth + k) * K;
      for (int64_t l = 0; l < K; ++l) {
        if (row[l] < kSkipBelow) continue;
        double score = spanScore(row[l]);
        if (!(score >= kMinSpanScore)) continue;  // also drops NaN from a broken model
        Entity e;
        e.Label = labels[static_cast<std::size_t>(l)];
        e.Start = first.StartByte;
        e.End = last.EndByte;
        e.Text = std::string(
            window.substr(static_cast<std::size_t>(e.Start), static_cast<std::size_t>(e.End - e.Start)));
        e.Score = score;
        out.push_back(std::move(e));
      }
    }
  }
  return out;
}

}  // namespace ordavix::pii
