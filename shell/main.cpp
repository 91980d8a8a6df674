// ordavix: the desktop program. Hardens the process first, then makes the
// one App, then opens the window around it.
//
//   ordavix                                   the window
//   ordavix --selftest                        load the page, check the bridge, print the result
//   ordavix --automation [--answers FILE]     let WebKitWebDriver drive the window
#include <cstdio>
#include <string>

#include "app/app.h"
#include "internal/base/error.h"
#include "internal/security/harden.h"
#include "shell/run.h"

namespace {

int usage(const char* why) {
  std::fprintf(stderr, "ordavix: %s\nusage: ordavix [--selftest] [--automation [--answers FILE]]\n", why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ordavix::security::Harden();

  ordavix::shell::ShellOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--selftest")
      options.selftest = true;
    else if (a == "--automation")
      options.automation = true;
    else if (a == "--answers" && i + 1 < argc)
      options.answersFile = argv[++i];
    else
      return usage(("unknown argument " + a).c_str());
  }
  if (!options.answersFile.empty() && !options.automation) return usage("--answers needs --automation");

  auto app = ordavix::app::NewApp();
  try {
    return ordavix::shell::runShell(*app, options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "runShell: %s\n", e.what());
    return 1;
  }
}
