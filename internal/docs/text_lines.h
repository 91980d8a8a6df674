// Text-built documents: how the PDF writer and the minimal DOCX writer split a
// plain text into lines and classify each line, so both lay out letters and
// forms alike.
//
//   for (const TextLine& l : ClassifyLines(text)) {
//     if (l.Kind == LineKind::kHeading) ...   // l.Trimmed: the line without
//   }                                          // leading/trailing white space
//
// The text is split at every "\n" (a final newline gives a last, blank line).
// Trimmed views point into the given text, which must outlive the result.
// Pure functions; thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ordavix::docs {

enum class LineKind {
  kBlank,    // nothing but white space
  kHeading,  // in capitals (over 2 bytes, at least one A-Z), or a short line before a blank line
  kLabel,    // "Label: value" with the colon at byte 1..29 and a short or space-free label
  kBody,
};

struct TextLine {
  std::string_view Trimmed;
  LineKind Kind;
};

std::vector<TextLine> ClassifyLines(std::string_view text);

// What a text-built writer reports besides success: texts for the user about
// characters it could not write as given.
struct TextWriteResult {
  std::vector<std::string> Warnings;
};

// "<n> " + `one` when n is 1, else "<n> " + `many`:
// countedWarning(3, "character was dropped", "characters were dropped").
std::string countedWarning(std::size_t n, std::string_view one, std::string_view many);

}  // namespace ordavix::docs
