// Dialog operations: one per use, each with its fixed title, proposed file
// name and filters (fixed English texts, not translated). They hold no state
// and change nothing; whoever reads or writes the chosen file checks it.
//
// A cancelled dialog answers "" (or an empty list). A failing dialog's
// error is passed on unchanged. Without a shell context every one fails at
// once with "no app context".
#pragma once

#include <string>
#include <vector>

#include "app/shell.h"

namespace ordavix::app {

class App;

inline constexpr std::string_view kNoAppContext = "no app context";

// The shell of app; throws "no app context" without one.
Shell& requireShell(App& app);

std::string PickFile(App& app);
std::vector<std::string> PickMultipleDocxFiles(App& app, const std::string& title);
std::string PickFolder(App& app, const std::string& title);
std::string PickSavePath(App& app, const std::string& defaultName);
std::string PickSavePathForKey(App& app, const std::string& defaultName);
std::string PickKeyFile(App& app);
std::string PickSavePathForText(App& app, const std::string& defaultName);
std::string PickSavePathForDepseudoDOCX(App& app, const std::string& defaultName);
std::string PickSavePathForRoundTrip(App& app, const std::string& defaultName, const std::string& extension);
std::string PickSavePathForPromptGen(App& app, const std::string& defaultName);
std::string PickSavePathForReceipt(App& app, const std::string& defaultName);
std::string PickTemplateFile(App& app);
// Proposes name + ".quva", even when name already ends so.
std::string PickSavePathForTemplate(App& app, const std::string& name);
std::string PickSavePathForPopulated(App& app, const std::string& defaultName, const std::string& extension);

// Asks title/message with the buttons "Yes" (default) and "No" (cancel);
// true only for the answer "Yes". A failing dialog throws its error.
bool ConfirmDialog(App& app, const std::string& title, const std::string& message);

// Sets the window title ("Ordavix" for ""); does nothing without a context.
void SetWindowTitle(App& app, const std::string& title);

// The filters of a round-trip or populated-template save: Word for the
// extension "docx" (one leading "." dropped, any case), Text otherwise.
std::vector<FileFilter> roundTripFilters(const std::string& extension);

}  // namespace ordavix::app
