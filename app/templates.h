// Templates: a reviewed document turned into a reusable form and filled in
// later. SaveTemplate replaces every reviewed identifier by a named marker
// and stores the result as a ".quva" file in $HOME/Ordavix/templates
// (with a marked-up copy of a DOCX source embedded); PopulateTemplate
// writes a filled-in document from it.
//
//   std::string path = SaveTemplate(app, "/in/Lease.docx", entities, R"({"anna
//   meier":{"custom_name":"tenant"}})", "");
//   // ~/Ordavix/templates/Lease.quva, its text holding "[[PII_TENANT]]"
//   PopulateTemplate(app, path, {{"[[PII_TENANT]]", "Bruno Keller"}}, "/out/Lease-Keller.docx");
//
// Temporary copies of an embedded DOCX ("quva-pseudo-*.docx") live in the
// per-user temporary folder only while one call runs and are removed on
// every path. Template files have no lock: the last writer wins; every
// write goes through a temporary file renamed into place. No App lock is
// taken except to fetch the detector for the side parts of a new template.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/template_file.h"
#include "internal/pii/entity.h"

namespace ordavix::app {

class App;

// Bound: $HOME/Ordavix/templates, created (mode 0755, parents too) when missing.
std::string GetTemplatesDir(App& app);

// Bound: builds a template from source and the reviewed entities (offsets
// into its plain text); markerDefs is the page's JSON object text key ->
// {"custom_name", "description"}; name "" takes the source's name. Writes
// <templates>/<name>.quva (replacing one of that name), emits "status" "ok"
// and returns the path.
std::string SaveTemplate(App& app, const std::string& source, const std::vector<pii::Entity>& entities,
                         const std::string& markerDefs, const std::string& name);

// Bound: every readable template in the folder, by file name. Never fails.
std::vector<TemplateInfo> ListTemplates(App& app);

// Bound: the template read strictly (at most kTemplateMaxBytes), markers
// added for tokens of its text that have none.
QUVATemplate LoadTemplate(App& app, const std::string& path);

// Bound: replaces the template's markers by markersJSON (an object token ->
// marker, or null) and writes the template back to path.
void UpdateTemplate(App& app, const std::string& path, const std::string& markersJSON);

// Bound: removes a template file; refuses any path that does not lie inside
// the templates folder ("path outside templates directory").
void DeleteTemplate(App& app, const std::string& path);

// Bound: writes the template with its markers filled in (values: token ->
// text; a missing or empty value keeps the token). A ".docx" output (any
// case) is the embedded copy with the tokens filled in its body, headers,
// footers, notes and comments, or without one a new DOCX of the filled text;
// any other output the filled text. Refuses the template file itself as
// output ("populate template: output would overwrite ...").
void PopulateTemplate(App& app, const std::string& path, const std::map<std::string, std::string>& values,
                      const std::string& output);

}  // namespace ordavix::app
