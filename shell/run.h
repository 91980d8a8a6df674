// runShell: opens the window with the embedded page, binds the App to it and
// runs until the window closes.
//
//   auto app = app::NewApp();
//   try { return runShell(*app, {}); }
//   catch (const Error& e) { std::fprintf(stderr, "runShell: %s\n", e.what()); return 1; }
#pragma once

#include <string>

#include "app/app.h"

namespace ordavix::shell {

struct ShellOptions {
  // Load the page, call GetVersion through the real bridge, round-trip one
  // event, print {"version":..,"event":true} and exit.
  bool selftest = false;
  // Let WebKitWebDriver drive the window.
  bool automation = false;
  // Under automation: dialog answers instead of native dialogs.
  std::string answersFile;
};

// The exit status. Throws Error when the shell cannot start (no display,
// WebKitGTK older than 2.40, a folder or content filter that cannot be made).
int runShell(app::App& app, const ShellOptions& options);

// $XDG_DATA_HOME/Ordavix (default ~/.local/share/Ordavix), created with
// mode 0700: the web view's local storage and caches.
std::string websiteDataDir();

}  // namespace ordavix::shell
