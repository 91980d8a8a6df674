// write-pdf, write-docx: the text-built PDF and DOCX of stdin.
#include "internal/docs/docx_writer.h"
#include "internal/docs/pdf_writer.h"
#include "tools/probe/probe.h"

namespace ordavix::probe {
namespace {

// Shared by both writers so that their output has the same shape. The warnings start as an
// explicit array, so a write without warnings prints [] and not null.
void printWritten(const std::string& dst, const docs::TextWriteResult& r) {
  auto warnings = nlohmann::ordered_json::array();
  for (const auto& w : r.Warnings) warnings.push_back(w);
  printJson({{"written", dst}, {"warnings", warnings}});
}

Command writePdf{"write-pdf", "write-pdf DST < text", [](Args& a) {
                   std::string dst = a.positional("DST");
                   a.done();
                   // The writer runs as an argument, thus in full before printWritten starts; if
                   // it throws, nothing claims on stdout that DST was written.
                   printWritten(dst, docs::WriteRedactedPDF(dst, readStdin()));
                 }};

Command writeDocx{"write-docx", "write-docx DST < text", [](Args& a) {
                    std::string dst = a.positional("DST");
                    a.done();
                    printWritten(dst, docs::WriteTranslatedDOCX(dst, readStdin()));
                  }};

}  // namespace
}  // namespace ordavix::probe
