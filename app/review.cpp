#include "app/review.h"

#include "app/app.h"
#include "app/events.h"
#include "app/paths.h"
#include "internal/docs/extract.h"
#include "internal/i18n/service.h"
#include "internal/preview/highlight.h"
#include "internal/security/memory.h"

namespace ordavix::app {

void to_json(Json& j, const FileText& f) {
  Json o;
  o["path"] = f.Path;
  o["filename"] = f.Filename;
  o["text"] = f.Text;
  o["html"] = f.HTML;
  if (!f.Images.empty()) {
    Json images = Json::array();
    for (const auto& img : f.Images) images.push_back({{"name", img.Name}, {"dataURI", img.DataURI}});
    o["images"] = std::move(images);
  }
  j = std::move(o);
}

FileText ExtractFileText(App& app, const std::string& path) {
  FileText f;
  f.Path = path;
  f.Filename = baseName(path);
  app.emitStatus(i18n::Service::Default().Tf("status_extracting_from", {{"name", f.Filename}}),
                 status::kBusy);
  try {
    f.Text = docs::ExtractText(path);
  } catch (const Error& e) {
    throw Error::Wrap("extract", e);
  }
  f.HTML = preview::HighlightHTML(f.Text, {}, /*wrap=*/true, /*showPseudonyms=*/false);
  security::ForceGC();
  return f;
}

}  // namespace ordavix::app
