// extract FILE: the document's text, side-part texts, pictures and PDF pages.
#include "internal/docs/extract.h"

#include "internal/base/unicode.h"
#include "internal/docs/docx_text.h"
#include "internal/docs/pdf_text.h"
#include "tools/probe/probe.h"

namespace ordavix::probe {
namespace {

Command extract{"extract", "extract FILE", [](Args& a) {
                  std::string path = a.positional("FILE");
                  a.done();
                  nlohmann::ordered_json out;
                  std::vector<docs::PDFPage> pages;  // a PDF's pages, from the same reading as its text
                  out["text"] = docs::ExtractText(path, &pages);
                  out["ancillary"] = nlohmann::ordered_json::array();
                  out["images"] = nlohmann::ordered_json::array();
                  out["pages"] = nlohmann::ordered_json::array();
                  std::string ext = unicode::LowerSimple(docs::extOf(path));
                  if (ext == ".docx") {
                    for (const auto& t : docs::ExtractAncillaryTexts(path)) {
                      out["ancillary"].push_back({{"part", t.Part}, {"text", t.Text}});
                    }
                    std::vector<docs::DocImage> images;
                    try {
                      images = docs::ExtractDocxImages(path);
                    } catch (const Error&) {
                      // the review page shows no pictures then; the text is what counts
                    }
                    for (const auto& img : images) out["images"].push_back({{"name", img.Name}});
                  }
                  for (const auto& p : pages)
                    out["pages"].push_back({{"page_num", p.PageNum}, {"text", p.Text}});
                  printJson(out);
                }};

}  // namespace
}  // namespace ordavix::probe
