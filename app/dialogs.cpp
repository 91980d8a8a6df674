/*
 * Turns each picker call into one shell dialog request made of a title, a proposed name and
 * filters. Most pickers go through `save` or `open`, which fetch the shell with requireShell and
 * so throw when there is none; the others call it themselves. The answer is returned as the shell
 * gave it, without a look at the file. SetWindowTitle alone treats a missing shell as nothing to
 * do.
 */
#include "app/dialogs.h"

#include "app/app.h"
#include "app/paths.h"
#include "internal/base/error.h"
#include "internal/base/unicode.h"

namespace ordavix::app {

namespace {

// Each filter pairs the label the user sees with its patterns. Several share a pattern and differ
// only in wording, so merging them would change dialog texts.
const FileFilter kDocuments{"Documents (*.pdf, *.docx)", {"*.pdf", "*.docx"}};
const FileFilter kWordDocuments{"Word documents (*.docx)", {"*.docx"}};
const FileFilter kPdfDocument{"PDF document (*.pdf)", {"*.pdf"}};
const FileFilter kWordDocument{"Word document (*.docx)", {"*.docx"}};
const FileFilter kRestoredWord{"Word Document (*.docx)", {"*.docx"}};
const FileFilter kKeyFile{"Key file (*.json)", {"*.json"}};
const FileFilter kTextFile{"Text file (*.txt)", {"*.txt"}};
const FileFilter kText{"Text (*.txt)", {"*.txt"}};
const FileFilter kWord{"Word (*.docx)", {"*.docx"}};
const FileFilter kMarkdown{"Markdown (*.md)", {"*.md"}};
const FileFilter kTemplateFiles{"Template Files (*.quva)", {"*.quva"}};
const FileFilter kQuvaTemplate{"Quva Template (*.quva)", {"*.quva"}};

std::string save(App& app, std::string title, std::string defaultName, std::vector<FileFilter> filters) {
  return requireShell(app).SaveFile({std::move(title), std::move(defaultName), std::move(filters)});
}

std::string open(App& app, std::string title, FileFilter filter) {
  // The empty middle field is the proposed name, which an open dialog does not use here.
  return requireShell(app).OpenFile({std::move(title), "", {std::move(filter)}});
}

}  // namespace

// Returning a reference spares callers a null check; the pointer is read afresh on each call.
Shell& requireShell(App& app) {
  Shell* s = app.shell();
  if (s == nullptr) throw Error(std::string(kNoAppContext));
  return *s;
}

std::vector<FileFilter> roundTripFilters(const std::string& extension) {
  std::string_view ext = extension;
  // Drops a single dot: ".DOCX" becomes "DOCX", folds to "docx" and gives Word, while "..docx"
  // keeps a dot and gives Text, as does an empty extension.
  if (ext.starts_with('.')) ext.remove_prefix(1);
  if (unicode::LowerSimple(ext) == "docx") return {kWord};
  return {kText};
}

std::string PickFile(App& app) { return open(app, "Choose a PDF or Word document", kDocuments); }

std::vector<std::string> PickMultipleDocxFiles(App& app, const std::string& title) {
  Shell& s = requireShell(app);
  // A title of white space alone gets the default text; any other title is shown untrimmed, as the
  // trimmed copy serves only the test.
  const std::string shown = unicode::TrimWhiteSpace(title).empty() ? "Choose Word documents" : title;
  return s.OpenMultipleFiles({shown, "", {kWordDocuments}});
}

std::string PickFolder(App& app, const std::string& title) {
  Shell& s = requireShell(app);
  // Unlike the multiple-file picker, only a truly empty title is replaced here.
  return s.OpenFolder({title.empty() ? "Choose output folder" : title, "", {}});
}

std::string PickSavePath(App& app, const std::string& defaultName) {
  std::vector<FileFilter> filters{kWordDocument};
  // The PDF filter goes in front of the Word one: "report.PDF" offers PDF then Word, "report.docx"
  // offers Word only.
  if (hasSuffixFold(defaultName, ".pdf")) filters.insert(filters.begin(), kPdfDocument);
  return save(app, "Save redacted document", defaultName, std::move(filters));
}

std::string PickSavePathForKey(App& app, const std::string& defaultName) {
  return save(app, "Save de-pseudonymization key", defaultName, {kKeyFile});
}

std::string PickKeyFile(App& app) { return open(app, "Choose a de-pseudonymization key file", kKeyFile); }

std::string PickSavePathForText(App& app, const std::string& defaultName) {
  return save(app, "Save de-pseudonymized text", defaultName, {kTextFile});
}

std::string PickSavePathForDepseudoDOCX(App& app, const std::string& defaultName) {
  return save(app, "Save restored document", defaultName, {kRestoredWord});
}

std::string PickSavePathForRoundTrip(App& app, const std::string& defaultName, const std::string& extension) {
  // The filter follows `extension` alone; the ending of defaultName is not consulted.
  return save(app, "Save round-trip document", defaultName, roundTripFilters(extension));
}

std::string PickSavePathForPromptGen(App& app, const std::string& defaultName) {
  return save(app, "Save AI output as", defaultName, {kText, kMarkdown});
}

std::string PickSavePathForReceipt(App& app, const std::string& defaultName) {
  return save(app, "Save receipt", defaultName, {kText});
}

// Like every other picker, this one needs the context too.
std::string PickTemplateFile(App& app) { return open(app, "Open Template", kTemplateFiles); }

std::string PickSavePathForTemplate(App& app, const std::string& name) {
  return save(app, "Save template", name + ".quva", {kQuvaTemplate});
}

std::string PickSavePathForPopulated(App& app, const std::string& defaultName, const std::string& extension) {
  return save(app, "Save populated document", defaultName, roundTripFilters(extension));
}

bool ConfirmDialog(App& app, const std::string& title, const std::string& message) {
  Shell& s = requireShell(app);
  // The fields are title, message, button labels, default button and cancel button. The answer is
  // compared with the label text, so renaming "Yes" means changing all three places.
  return s.Question({title, message, {"Yes", "No"}, "Yes", "No"}) == "Yes";
}

void SetWindowTitle(App& app, const std::string& title) {
  // Asks the App directly because requireShell would throw, and a title that cannot be shown is no
  // error here.
  Shell* s = app.shell();
  if (s == nullptr) return;
  s->SetTitle(title.empty() ? "Ordavix" : title);
}

}  // namespace ordavix::app
