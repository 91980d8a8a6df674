// PDF text extraction of arbitrary bytes.
#include "internal/base/error.h"
#include "internal/docs/pdf_text.h"
#include "tests/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ordavix;
  std::string path = fuzz::FuzzInputFile(data, size, "input.pdf");
  // Error is an accepted outcome for arbitrary bytes; an exception of another type escapes and
  // ends the run.
  try {
    docs::ExtractPDFPages(path);
  } catch (const Error&) {
  }
  return 0;
}
