/*
 * Puts originals back in place of pseudonyms, using the map of a pseudonym key. For plain text,
 * each pseudonym becomes a pattern that tolerates differing white space, its matches claim byte
 * ranges of the input, and the claimed ranges are replaced together at the end. The preview
 * extracts a document's text, loads the key and runs that restoration, adding diagnostics when
 * nothing matched. Saving takes two routes: finished text is written as given, while a DOCX is
 * restored from the source document with a freshly loaded key.
 */
#include "app/restore.h"

#include <re2/re2.h>

#include <algorithm>

#include "app/app.h"
#include "app/events.h"
#include "app/output_dirs.h"
#include "app/paths.h"
#include "app/source_guard.h"
#include "internal/base/temp_output.h"
#include "internal/base/unicode.h"
#include "internal/docs/docx_restore.h"
#include "internal/docs/extract.h"
#include "internal/i18n/service.h"
#include "internal/security/memory.h"

namespace ordavix::app {

namespace {

i18n::Service& service() { return i18n::Service::Default(); }

constexpr std::size_t kDiagnosticPseudonyms = 10;
constexpr std::size_t kSampleBytes = 400;
constexpr std::string_view kRestoredTextTempPrefix = ".ordavix-restored-";

// "[...]+" over every character with the White_Space property, the same test
// that splits a pseudonym into its words, so that whatever separated two
// words in the key may separate them in the document too.
const std::string& whiteSpaceRun() {
  // Built once, because the loop tests every code point; later calls return the same string.
  static const std::string run = [] {
    std::string cls = "[";
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
      if (cp == 0xD800) cp = 0xE000;  // no surrogates
      if (!unicode::IsWhiteSpace(cp)) continue;
      char hex[16];
      std::snprintf(hex, sizeof hex, "\\x{%X}", static_cast<unsigned>(cp));
      cls += hex;
    }
    return cls + "]+";
  }();
  return run;
}

// The words of s between runs of Unicode white space.
std::vector<std::string_view> fields(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0, start = std::string_view::npos;
  while (i < s.size()) {
    const unicode::Decoded d = unicode::DecodeAt(s, i);
    // A byte that does not decode counts as part of a word, so malformed input never splits a
    // pseudonym.
    const bool space = d.valid && unicode::IsWhiteSpace(d.cp);
    if (space && start != std::string_view::npos) {
      out.push_back(s.substr(start, i - start));
      start = std::string_view::npos;
    } else if (!space && start == std::string_view::npos) {
      start = i;
    }
    i += d.len;
  }
  if (start != std::string_view::npos) out.push_back(s.substr(start));
  return out;
}

// Both views point into the key's map, which must outlive the pairs and the spans made from them.
struct Pair {
  std::string_view pseudonym;
  std::string_view original;
};

// A claimed byte range of the input, end exclusive, with the text that takes its place.
struct Span {
  std::size_t start, end;
  std::string_view original;
};

// Longer pseudonyms first, equal lengths in byte order: a fixed order
// whatever the map's.
std::vector<Pair> sortedPairs(const KeyMap& map) {
  std::vector<Pair> pairs;
  pairs.reserve(map.size());
  for (const auto& [pseudo, original] : map) pairs.push_back({pseudo, original});
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
    if (a.pseudonym.size() != b.pseudonym.size()) return a.pseudonym.size() > b.pseudonym.size();
    return a.pseudonym < b.pseudonym;
  });
  return pairs;
}

// Spans arrive in the order they were claimed, so they are sorted by position first. They must not
// overlap, or s.start - at would wrap around. For "P1 met P2" with spans 0-2 "Anna" and 7-9 "Bob",
// it appends "Anna", " met " and "Bob".
std::string assemble(std::string_view text, std::vector<Span>& spans) {
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (const Span& s : spans) {
    out.append(text.substr(at, s.start - at));
    out.append(s.original);
    at = s.end;
  }
  out.append(text.substr(at));
  return out;
}

std::string textSample(const std::string& text) {
  if (text.size() <= kSampleBytes) return text;
  return text.substr(0, kSampleBytes) + "\u2026";
}

}  // namespace

void to_json(Json& j, const DepseudonymizeResult& r) {
  j = Json::object();
  j["original"] = r.Original;
  j["restored"] = r.Restored;
  j["replacements"] = r.Replacements;
  // The field is always written. DepseudonymizePreview fills the list only when nothing was
  // replaced, so null there means at least one replacement was made.
  j["key_pseudonyms"] = r.KeyPseudonyms ? Json(*r.KeyPseudonyms) : Json(nullptr);
  j["text_sample"] = r.TextSample;
  j["key_entries"] = r.KeyEntries;
}

// Each word is quoted, so "." or "(" in a pseudonym matches only itself, and the words are joined
// by the white-space class. "Person A" therefore also matches when a line break or several spaces
// stand between the words. A pseudonym of nothing but white space has no words and gives no
// pattern.
std::optional<pii::Pattern> buildPseudonymPattern(std::string_view pseudonym) {
  const std::vector<std::string_view> words = fields(pseudonym);
  if (words.empty()) return std::nullopt;
  std::string expr;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) expr += whiteSpaceRun();
    expr += RE2::QuoteMeta(re2::StringPiece(words[i].data(), words[i].size()));
  }
  try {
    return pii::Pattern("pseudonym", expr);
  } catch (const Error&) {
    // A pattern that cannot be built costs just this pseudonym: depseudonymizeText skips it and
    // goes on with the others.
    return std::nullopt;
  }
}

std::pair<std::string, int64_t> depseudonymizeText(std::string_view text, const PseudonymKey& key) {
  if (text.empty() || !key.PseudoToOriginal || key.PseudoToOriginal->empty()) return {std::string(text), 0};
  // One flag per input byte, set once a match owns that byte.
  std::vector<char> claimed(text.size(), 0);
  std::vector<Span> spans;
  // Longest first matters when one pseudonym contains another. With "Person A" and "Person A B" in
  // the key, the text "Person A B" is claimed whole as 0-10, and the later match of "Person A" at
  // 0-8 is dropped.
  for (const Pair& pair : sortedPairs(*key.PseudoToOriginal)) {
    if (pair.pseudonym.empty()) continue;
    const std::optional<pii::Pattern> pattern = buildPseudonymPattern(pair.pseudonym);
    if (!pattern) continue;
    // The search always runs on the untouched input, so an original that happens to look like
    // another pseudonym is not replaced in turn.
    for (const pii::Span& m : pattern->FindAllSpans(text)) {
      const auto start = static_cast<std::size_t>(m.Start), end = static_cast<std::size_t>(m.End);
      // A single byte already taken rejects the whole match; it is never shortened to the part
      // still free.
      if (std::any_of(claimed.begin() + start, claimed.begin() + end, [](char c) { return c != 0; }))
        continue;
      std::fill(claimed.begin() + start, claimed.begin() + end, 1);
      spans.push_back({start, end, pair.original});
    }
  }
  if (spans.empty()) return {std::string(text), 0};
  std::string restored = assemble(text, spans);
  const auto count = static_cast<int64_t>(spans.size());
  security::ForceGC();
  return {std::move(restored), count};
}

std::pair<std::string, int64_t> DepseudonymizeText(App&, const std::string& text, const PseudonymKey& key) {
  return depseudonymizeText(text, key);
}

// The document is read before the key, so when both are bad the document's error is the one
// reported. Extraction errors get the "extract" prefix, while those of LoadKeyFile pass through as
// they are.
DepseudonymizeResult DepseudonymizePreview(App& app, const std::string& document,
                                           const std::string& keyFile) {
  app.emitStatus(service().Tf("status_extracting_from", {{"name", baseName(document)}}), status::kBusy);
  DepseudonymizeResult r;
  try {
    r.Original = docs::ExtractText(document);
  } catch (const Error& e) {
    throw Error::Wrap("extract", e);
  }
  const PseudonymKey key = LoadKeyFile(app, keyFile);
  app.emitStatus(service().T("status_reversing"), status::kBusy);
  auto [restored, count] = depseudonymizeText(r.Original, key);
  r.Restored = std::move(restored);
  r.Replacements = count;
  app.emitStatus(service().Tc("status_reversed", count), status::kOk);
  r.KeyEntries = key.PseudoToOriginal ? static_cast<int64_t>(key.PseudoToOriginal->size()) : 0;
  // With no match, the caller gets up to ten pseudonyms from the key and the start of the text,
  // enough to compare the two and see whether they belong together.
  if (count == 0) {
    std::vector<std::string> first;
    if (key.PseudoToOriginal) {
      for (const auto& [pseudo, original] : *key.PseudoToOriginal) {
        if (first.size() == kDiagnosticPseudonyms) break;
        first.push_back(pseudo);  // the map is in byte order already
      }
    }
    r.KeyPseudonyms = std::move(first);
    r.TextSample = textSample(r.Original);
  }
  return r;
}

// The text is written exactly as passed in; document and keyFile serve only the check that the
// output is neither of them.
void SaveDepseudonymized(App& app, const std::string& document, const std::string& keyFile,
                         const std::string& output, const std::string& text) {
  guardNotSource("save restored text", output, {document, keyFile});
  try {
    TempOutput out(output, kRestoredTextTempPrefix);
    out.write(text, "write");
    // Commit comes last, reached only after the write has gone through without throwing.
    out.commit();
  } catch (const Error& e) {
    throw Error::Wrap("write " + output, e);
  }
  app.emitStatus(service().Tf("status_saved_name", {{"name", baseName(output)}}), status::kOk);
  security::ForceGC();
}

void SaveDepseudonymizedDOCX(App& app, const std::string& document, const std::string& keyFile,
                             const std::string& output) {
  guardNotSource("save restored docx", output, {document, keyFile});
  // Recorded before the work starts, so that the folder is known to the start-up sweep even if the
  // restoration breaks off and leaves a temporary file behind.
  recordOutputFileDir(output);
  const PseudonymKey key = LoadKeyFile(app, keyFile);
  try {
    // A key without a map is passed on as an empty one.
    docs::DepseudonymizeDOCX(document, output, key.PseudoToOriginal.value_or(KeyMap{}));
  } catch (const Error& e) {
    throw Error::Wrap("depseudonymize docx", e);
  }
  app.emitStatus(service().Tf("status_saved_name", {{"name", baseName(output)}}), status::kOk);
  security::ForceGC();
}

}  // namespace ordavix::app
