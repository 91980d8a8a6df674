// DOCX text extraction: body, side parts and pictures of arbitrary bytes.
#include "internal/base/error.h"
#include "internal/docs/docx_text.h"
#include "tests/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ordavix;
  std::string path = fuzz::FuzzInputFile(data, size, "input.docx");
  try {
    docs::extractDOCX(path);
  } catch (const Error&) {
  }
  try {
    docs::ExtractAncillaryTexts(path);
  } catch (const Error&) {
  }
  try {
    docs::ExtractDocxImages(path);
  } catch (const Error&) {
  }
  return 0;
}
