#include "shell/run.h"

#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/scripted_dialogs.h"
#include "internal/base/error.h"
#include "internal/base/files.h"
#include "shell/assets.h"
#include "shell/automation.h"
#include "shell/bridge.h"
#include "shell/content_filter.h"
#include "shell/csp.h"
#include "shell/gtk_shell.h"
#include "shell/main_thread.h"
#include "shell/selftest.h"
#include "shell/window.h"

namespace ordavix::shell {

namespace {

void requireWebKit240() {
  const unsigned major = webkit_get_major_version(), minor = webkit_get_minor_version();
  if (major < 2 || (major == 2 && minor < 40)) {
    throw Error("WebKitGTK 2.40 or later is needed, this is " + std::to_string(major) + "." +
                std::to_string(minor));
  }
}

void makePrivateFolder(const std::string& path) {
  try {
    makeFolders(path, 0700);
  } catch (const Error& e) {
    throw Error::Wrap("website data folder", e);
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    throw Error("website data folder: " + path + " is not a folder of this user");
  }
  if (::chmod(path.c_str(), 0700) != 0)
    throw Error("website data folder: chmod " + path + ": " + errnoText(errno));
}

// The app's own Shell answers the page's downloads through its save dialog.
std::string saveDownload(GtkShell& shell, const std::string& suggested) {
  try {
    return shell.SaveFile({"Save file", suggested, {}});
  } catch (const Error&) {
    return "";
  }
}

}  // namespace

std::string websiteDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    try {
      base = homeDir() + "/.local/share";
    } catch (const Error&) {
      throw Error("website data folder: no home folder");
    }
  }
  const std::string dir = base + "/Ordavix";
  makePrivateFolder(dir);
  return dir;
}

int runShell(app::App& app, const ShellOptions& options) {
  requireWebKit240();
  if (!gtk_init_check(nullptr, nullptr)) throw Error("cannot open display");
  markMainThread();

  std::unique_ptr<app::ScriptedDialogs> answers;
  if (!options.answersFile.empty()) {
    answers = std::make_unique<app::ScriptedDialogs>(app::ScriptedDialogs::LoadFile(options.answersFile));
  }

  const std::string dataDir = websiteDataDir();
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", dataDir.c_str(), "base-cache-directory", (dataDir + "/cache").c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  registerAssetScheme(context);
  // Under automation the driver's requests are answered whenever the main
  // loop runs: the session and the view must be ready before it first does.
  std::unique_ptr<Automation> automation;
  if (options.automation) automation = std::make_unique<Automation>(context);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  GtkShell* shellPtr = nullptr;
  WebKitWebView* view =
      newWebView({context, content, options.automation},
                 [&shellPtr](const std::string& name) { return saveDownload(*shellPtr, name); });
  if (automation) automation->drive(view);
  // Fails closed: without the filter the window does not open. It is in
  // place before the view loads anything.
  addRequestFilter(content, dataDir + "/content-filters");
  GtkWindow* window = newMainWindow(view);
  GtkShell shell(window, view, std::move(answers));
  shellPtr = &shell;
  Bridge bridge(app, shell, options.selftest);
  bridge.attach(content);
  acceptFileDrops(
      view, [&shell](int x, int y, const std::vector<std::string>& paths) { shell.dropped(x, y, paths); });
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  app::OnStartup(app, &shell);
  std::unique_ptr<SelfTest> selftest;
  if (options.selftest) selftest = std::make_unique<SelfTest>(view);
  webkit_web_view_load_uri(view, std::string(kPageURL).c_str());
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_main();

  app::OnShutdown(app);
  const int status = selftest ? selftest->exitStatus() : 0;
  // A call still waiting for a dialog can never end now that the window is
  // gone: give running calls a moment, then leave without them.
  if (!bridge.waitCalls(std::chrono::seconds(3))) {
    std::fflush(nullptr);
    ::_exit(status);
  }
  // The App's own tasks (a dropped file's extraction) still talk to the
  // shell: it must outlive them.
  app.waitTasks();
  return status;
}

}  // namespace ordavix::shell
