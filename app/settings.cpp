/*
 * Keeps the redaction style and the round-numbers switch in the App under mu, and turns them into
 * replacement functions and an entity filter. A style name passes through knownRedactionStyle both
 * when it is set and when it is read from the preferences file, so an unknown one becomes the
 * placeholder at either point. redactReplacementFor then maps the name to a function from entity
 * to replacement text. The preferences file is read and written with mu released.
 */
#include "app/settings.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/app.h"
#include "internal/base/error.h"
#include "internal/base/unicode.h"
#include "internal/i18n/preferences.h"

namespace ordavix::app {

namespace {

constexpr std::string_view kStyleMember = "redaction_style";
constexpr std::string_view kFullBlock = "\u2588";
constexpr std::size_t kMinBlocks = 4;
constexpr std::size_t kMaxBlocks = 24;

std::size_t characterCount(std::string_view s) {
  std::size_t n = 0;
  // Counts code points, not bytes: a two-byte "é" counts once. Each decode must advance by at
  // least one byte, or the loop would not end.
  for (std::size_t at = 0; at < s.size(); ++n) at += unicode::DecodeAt(s, at).len;
  return n;
}

std::string blocks(const pii::Entity& e) {
  // A text of 2 characters gives 4 blocks and one of 30 gives 24, so the output shows the exact
  // length only between those bounds.
  const std::size_t n = std::clamp(characterCount(e.Text), kMinBlocks, kMaxBlocks);
  std::string out;
  out.reserve(n * kFullBlock.size());
  for (std::size_t i = 0; i < n; ++i) out += kFullBlock;
  return out;
}

std::string labelTag(const pii::Entity& e) {
  const std::string_view label = unicode::TrimWhiteSpace(e.Label);
  if (label.empty()) return std::string(pii::kRedactedPlaceholder);
  return "[" + unicode::UpperSimple(label) + "]";
}

std::string numberedTag(int64_t n) {
  char digits[32];
  // Three digits is a minimum width: 7 gives 007, while 1000 stays 1000.
  std::snprintf(digits, sizeof digits, "%03lld", static_cast<long long>(n));
  return "[PII-" + std::string(digits) + "]";
}

}  // namespace

bool isPseudonymMode(std::string_view mode) {
  const std::string lower = unicode::LowerSimple(mode);
  return lower == "pseudonym" || lower == "pseudonyms";
}

std::string knownRedactionStyle(std::string_view style) {
  for (std::string_view known : {kStyleBlock, kStyleLabel, kStyleNumbered, kStylePlaceholder}) {
    if (style == known) return std::string(style);
  }
  return std::string(kStylePlaceholder);
}

std::string GetRedactionStyle(App& app) {
  std::lock_guard lock(app.mu);
  return app.redactStyle.empty() ? std::string(kStylePlaceholder) : app.redactStyle;
}

void SetRedactionStyle(App& app, const std::string& style) {
  const std::string stored = knownRedactionStyle(style);
  {
    std::lock_guard lock(app.mu);
    app.redactStyle = stored;
  }
  saveRedactionStylePreference(stored);
}

bool GetRoundNumbers(App& app) {
  std::lock_guard lock(app.mu);
  return app.roundNumbers;
}

void SetRoundNumbers(App& app, bool on) {
  // The switch and a loaded detector change under one lock, so no reader holding mu sees one
  // changed without the other.
  std::lock_guard lock(app.mu);
  app.roundNumbers = on;
  if (app.detector) app.detector->SkipNumbers = !on;
}

pii::ReplacementFunc redactReplacementFor(std::string_view style) {
  if (style == kStyleBlock) return blocks;
  if (style == kStyleLabel) return labelTag;
  if (style == kStyleNumbered) {
    // Held by shared_ptr because std::function may be copied: copies continue one count instead of
    // each keeping its own.
    auto counter = std::make_shared<int64_t>(0);
    return [counter](const pii::Entity&) { return numberedTag(++*counter); };
  }
  return [](const pii::Entity&) { return std::string(pii::kRedactedPlaceholder); };
}

std::vector<pii::Entity> filterAmounts(App& app, const std::vector<pii::Entity>& entities) {
  if (GetRoundNumbers(app)) return entities;
  std::vector<pii::Entity> kept;
  kept.reserve(entities.size());
  for (const auto& e : entities) {
    if (e.Label != "amount") kept.push_back(e);
  }
  return kept;
}

std::string appPreferencesPath() {
  std::string path = i18n::PreferencesPath();
  if (path.empty()) throw Error("user home dir: $HOME is not defined");
  return path;
}

std::string loadRedactionStylePreference() {
  const std::string path = i18n::PreferencesPath();
  if (path.empty()) return std::string(kStylePlaceholder);
  return knownRedactionStyle(i18n::ReadPreferenceString(path, kStyleMember));
}

void saveRedactionStylePreference(std::string_view style) {
  const std::string path = i18n::PreferencesPath();
  // Without a home folder the style lasts only in memory; nothing is thrown, unlike in
  // appPreferencesPath.
  if (path.empty()) return;
  i18n::SavePreferenceString(path, kStyleMember, style);
}

}  // namespace ordavix::app
