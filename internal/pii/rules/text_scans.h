// TextScans: the results that the rule steps compute from the text alone
// (pattern matches, gazetteer occurrences, whole text-only steps), kept for
// one text while a detection run post-processes it again and again: every
// partial result and the final list read them instead of scanning anew.
//
//   TextScans scans(norm.Text);            // one per detection run
//   {
//     TextScans::Use use(scans);           // this thread's steps now read from `scans`
//     postProcessEntities(norm.Text, ...);
//   }
//   // inside a step, for any text:
//   std::vector<Match> ms = TextScans::Remembered(text, &pattern, [&] { return computeMatches(); });
//
// A result is reused only for the very text the scans were made for (same
// bytes at the same address); any other text, or no scans in use, computes
// afresh, so the steps give the same results with or without them. The
// value must be a pure function of the text and of the key (a table object
// whose results never change). Not thread-safe: a run uses its scans on the
// thread that post-processes; `Use` is per thread.
#pragma once

#include <any>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace ordavix::pii {

class TextScans {
 public:
  explicit TextScans(std::string_view text) : text_(text) {}
  TextScans(const TextScans&) = delete;
  TextScans& operator=(const TextScans&) = delete;

  // Puts `scans` in use on this thread for the lifetime of the object.
  class Use {
   public:
    explicit Use(TextScans& scans) : previous_(current_) { current_ = &scans; }
    ~Use() { current_ = previous_; }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    TextScans* previous_;
  };

  // compute() for `text`, remembered under `key` when `text` is the text of
  // the scans in use (a copy of the remembered value is returned).
  template <class Compute>
  static auto Remembered(std::string_view text, const void* key, Compute&& compute) -> decltype(compute()) {
    using Value = decltype(compute());
    TextScans* scans = current_;
    if (scans == nullptr || !scans->isFor(text)) return compute();
    auto it = scans->values_.find(key);
    if (it == scans->values_.end()) it = scans->values_.emplace(key, std::any(compute())).first;
    return std::any_cast<const Value&>(it->second);
  }

  // The same value without the copy: a reference to the remembered value,
  // or, when `text` is not the text of the scans in use, to `local`, which
  // receives a fresh compute(). Valid while the scans and `local` live.
  template <class Compute, class Value = std::invoke_result_t<Compute&>>
  static const Value& RememberedRef(std::string_view text, const void* key, Compute&& compute,
                                    std::optional<Value>& local) {
    if (const Value* kept = Kept(text, key, compute)) return *kept;
    return local.emplace(compute());
  }

  // The object kept under `key` for `text` (made by make() on first use)
  // when `text` is the text of the scans in use, for state that a step may
  // also extend as it goes (a lazily built index); nullptr otherwise.
  template <class Make>
  static auto Kept(std::string_view text, const void* key, Make&& make) -> decltype(make())* {
    using Value = decltype(make());
    TextScans* scans = current_;
    if (scans == nullptr || !scans->isFor(text)) return nullptr;
    auto it = scans->values_.find(key);
    if (it == scans->values_.end()) it = scans->values_.emplace(key, std::any(make())).first;
    return std::any_cast<Value>(&it->second);
  }

 private:
  bool isFor(std::string_view text) const {
    return text.data() == text_.data() && text.size() == text_.size();
  }

  static inline thread_local TextScans* current_ = nullptr;
  std::string_view text_;
  std::unordered_map<const void*, std::any> values_;
};

}  // namespace ordavix::pii
