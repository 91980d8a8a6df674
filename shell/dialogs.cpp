/*
 * Shows GTK's file chooser and message dialog and turns their answers into plain strings. Each
 * function builds its dialog from the options, blocks in a nested main loop until the user
 * answers, reads the result and then releases the dialog. Cancelling is not an error: it gives an
 * empty list or the cancel label.
 */
#include "shell/dialogs.h"

#include "shell/gtk_shell.h"

namespace ordavix::shell {

namespace {

GtkFileChooserAction actionOf(app::DialogKind kind) {
  switch (kind) {
    case app::DialogKind::Save:
      return GTK_FILE_CHOOSER_ACTION_SAVE;
    case app::DialogKind::Folder:
      return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    // Open and OpenMultiple share this action; they differ only in the select-multiple setting.
    default:
      return GTK_FILE_CHOOSER_ACTION_OPEN;
  }
}

void addFilters(GtkFileChooser* chooser, const std::vector<app::FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.Name.c_str());
    // GTK matches patterns with regard to case, so "*.pdf" is added as "*.[pP][dD][fF]" to accept
    // "A.PDF" as well.
    for (const auto& p : f.Patterns) gtk_file_filter_add_pattern(filter, caseInsensitiveGlob(p).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the filter
  }
}

// Takes ownership of a GLib string and frees it; null gives "".
std::string takeString(gchar* s) {
  std::string out = s != nullptr ? s : "";
  g_free(s);
  return out;
}

}  // namespace

std::vector<std::string> runFileDialog(GtkWindow* parent, app::DialogKind kind,
                                       const app::DialogOptions& options) {
  const bool saving = kind == app::DialogKind::Save;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(options.Title.c_str(), parent, actionOf(kind),
                                                             saving ? "_Save" : "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, kind == app::DialogKind::OpenMultiple);
  if (saving) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!options.DefaultName.empty()) gtk_file_chooser_set_current_name(chooser, options.DefaultName.c_str());
  }
  addFilters(chooser, options.Filters);

  std::vector<std::string> paths;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    // The caller owns the list and its strings: takeString frees each name, and g_slist_free then
    // frees only the nodes.
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* f = files; f != nullptr; f = f->next)
      paths.push_back(takeString(static_cast<gchar*>(f->data)));
    g_slist_free(files);
  }
  // The native chooser is a plain GObject, not a widget, so it is released with unref and not with
  // gtk_widget_destroy.
  g_object_unref(dialog);
  return paths;
}

std::string runQuestionDialog(GtkWindow* parent, const app::QuestionOptions& options) {
  // The "%s" format keeps a '%' in the title from being read as a conversion.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", options.Title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", options.Message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), options.Title.c_str());
  for (std::size_t i = 0; i < options.Buttons.size(); ++i) {
    // The button's index serves as its response id, which lets the answer be looked up in Buttons
    // afterwards.
    gtk_dialog_add_button(GTK_DIALOG(dialog), options.Buttons[i].c_str(), static_cast<gint>(i));
    if (options.Buttons[i] == options.DefaultButton)
      gtk_dialog_set_default_response(GTK_DIALOG(dialog), static_cast<gint>(i));
  }
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // With buttons {"Yes", "No"}, pressing "No" gives 1 and returns "No". Closing the dialog gives
  // one of GTK's negative ids, which falls through to CancelButton.
  if (response >= 0 && static_cast<std::size_t>(response) < options.Buttons.size())
    return options.Buttons[response];
  return options.CancelButton;
}

}  // namespace ordavix::shell
