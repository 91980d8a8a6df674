// The native dialogs: GtkFileChooserNative for files and folders (filters
// matched without case; every save dialog confirms replacing a file) and a
// Yes/No message dialog. Main thread only; each blocks until answered.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "app/scripted_dialogs.h"
#include "app/shell.h"

namespace ordavix::shell {

// The chosen paths; empty when cancelled. kind is Open, OpenMultiple, Folder
// or Save.
std::vector<std::string> runFileDialog(GtkWindow* parent, app::DialogKind kind,
                                       const app::DialogOptions& options);

// The label of the button pressed; the cancel button when the dialog is
// closed.
std::string runQuestionDialog(GtkWindow* parent, const app::QuestionOptions& options);

}  // namespace ordavix::shell
