// Document text for the page: a document's extracted text with its preview.
//
//   FileText f = ExtractFileText(app, "/home/a/Brief.docx");  // throws "extract: ..."
//   Json j = f;         // {"path","filename","text","html"} (+ "images" when any)
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/shell.h"
#include "internal/docs/docx_text.h"

namespace ordavix::app {

class App;

struct FileText {
  std::string Path;      // as given
  std::string Filename;  // its last component
  std::string Text;
  std::string HTML;                    // the text as preview HTML, no entities
  std::vector<docs::DocImage> Images;  // left out of the JSON when empty
};

void to_json(Json& j, const FileText& f);

// Bound: sends a "busy" status naming the file, extracts its plain text and
// renders it. Throws "extract: <cause>" (no error status, no log line).
FileText ExtractFileText(App& app, const std::string& path);

}  // namespace ordavix::app
