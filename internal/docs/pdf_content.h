// Content-stream reading: the operators of decoded page or form content with
// their operands, read straight from the bytes (no object is added to the
// document, so a form drawn a million times costs no memory).
//
//   ParseContent(bytes, [&](std::string_view op, const std::vector<PdfOperand>& args) {
//     if (op == "Tj" && args.size() == 1 && args[0].kind == PdfOperand::Kind::string) show(args[0].value);
//   });
//
// Inline images (BI ... ID <data> EI) are skipped. Malformed pieces are
// skipped the way viewers do: an unbalanced "]" or ">>" is ignored, and an
// operator inside an unclosed array ends it. Errors (Error, thrown before any
// more is read): "content operator has more than 100000 operands" and
// "content nests arrays and dictionaries deeper than 256 levels" (pdf_limits.h).
// Pure function of its input; reentrant.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ordavix::docs {

struct PdfOperand {
  enum class Kind { number, string, name, array, dict, other };
  Kind kind = Kind::other;
  std::string value;              // a string's bytes, a name with its "/", a number's text
  std::vector<PdfOperand> items;  // an array's elements; a dictionary's keys and values in turn
};

using OperatorHandler = std::function<void(std::string_view op, const std::vector<PdfOperand>& operands)>;

void ParseContent(std::string_view content, const OperatorHandler& onOperator);

}  // namespace ordavix::docs
