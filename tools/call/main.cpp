// ordavix-call: runs App operations in one process with a recording fake
// shell, for tests, scripts and reviewers. See usage() for the command line;
// every output line is one JSON object on stdout.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/model.h"
#include "app/scripted_dialogs.h"
#include "internal/base/error.h"
#include "internal/security/gate.h"
#include "internal/security/harden.h"
#include "internal/security/url.h"
#include "tools/call/output.h"
#include "tools/call/recording_shell.h"
#include "tools/call/runner.h"

namespace {

using ordavix::Error;
using ordavix::app::Json;
namespace call = ordavix::call;

const char* kUsage =
    "usage: ordavix-call [OPTIONS] OP [ARGS]       one call; ARGS a JSON array (default [])\n"
    "       ordavix-call [OPTIONS] --script FILE   one step per line: {\"op\",\"args\",\"id\",\"async\"}\n"
    "options:\n"
    "  --no-context          start with no shell (a __startup step runs OnStartup)\n"
    "  --answers FILE        dialog answers, a JSON array taken in order\n"
    "  --model DIR           load DIR as the model folder before the first step\n"
    "  --update-url URL      test only: the update server's base address\n"
    "  --ca FILE             test only: a CA bundle to trust\n"
    "  --resolve H:P:ADDR    test only: resolve H:P to a loopback address\n"
    "pseudo-operations in scripts: __startup, __drop [[paths]], __wait_event [NAME, N],\n"
    "  __wait_all, __shutdown\n";

// An empty string or list means the option was not given. args is optional so that a missing ARGS,
// which keeps the step's default [], differs from an empty text, which is refused.
struct Options {
  bool noContext = false;
  std::string answersFile, modelDir, script, updateURL, caFile;
  std::vector<std::string> resolve;
  std::string op;
  std::optional<std::string> args;
};

// Ends the process with status 2, so callers need no error path after it; status 1 is kept for a
// model that fails to load.
[[noreturn]] void usageError(const std::string& why) {
  std::fprintf(stderr, "ordavix-call: %s\n%s", why.c_str(), kUsage);
  std::exit(2);
}

// Options and positionals may come in any order, and a repeated option keeps its last value,
// except --resolve, which adds up. Only arguments beginning with "--" are refused as unknown;
// others count as positionals.
Options parseOptions(int argc, char** argv) {
  Options o;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i past the value, so the loop does not see it again. The next argument is taken
    // whatever it looks like: "--model --script" makes "--script" the model folder.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usageError(a + " needs a value");
      return argv[++i];
    };
    if (a == "--no-context")
      o.noContext = true;
    else if (a == "--answers")
      o.answersFile = value();
    else if (a == "--model")
      o.modelDir = value();
    else if (a == "--script")
      o.script = value();
    else if (a == "--update-url")
      o.updateURL = value();
    else if (a == "--ca")
      o.caFile = value();
    else if (a == "--resolve")
      o.resolve.push_back(value());
    else if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (a.starts_with("--"))
      usageError("unknown option " + a);
    else
      positional.push_back(a);
  }
  // A script and a positional OP exclude each other; without a script there must be one or two
  // positionals.
  if (!o.script.empty()) {
    if (!positional.empty()) usageError("--script takes no operation");
  } else {
    if (positional.empty() || positional.size() > 2) usageError("expected OP [ARGS]");
    o.op = positional[0];
    if (positional.size() == 2) o.args = positional[1];
  }
  return o;
}

// The gate of the version check: the default one, or one that reaches the
// test's loopback server (and nothing but loopback).
std::unique_ptr<ordavix::security::NetworkGate> testGate(const Options& o) {
  // Null leaves the choice of gate to the App. Any one of the three test options is enough to
  // build the restricted gate.
  if (o.updateURL.empty() && o.caFile.empty() && o.resolve.empty()) return nullptr;
  ordavix::security::NetworkSettings s;
  if (!o.updateURL.empty()) {
    // Parsed to check the address and to get its host; the base address itself is kept as typed,
    // less its trailing slashes.
    auto url = ordavix::security::ParsedURL::Parse(o.updateURL);
    if (!url || url->host().empty()) usageError("--update-url: not a URL: " + o.updateURL);
    s.updateBaseURL = o.updateURL;
    while (s.updateBaseURL.ends_with('/')) s.updateBaseURL.pop_back();
    s.updateHost = url->host();
  }
  s.transport.caFile = o.caFile;
  s.transport.resolve = o.resolve;
  // Set for every gate built here, so --ca or --resolve alone also limits the connection to
  // loopback.
  s.transport.loopbackOnly = true;
  return std::make_unique<ordavix::security::NetworkGate>(s);
}

// Parses the whole script before the first step runs, so a mistake in the last line means that no
// step has had any effect.
std::vector<call::Step> readScript(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) usageError("cannot read script " + file);
  std::vector<call::Step> steps;
  std::string line;
  // n counts blank lines as well, so the number in an error matches the line in an editor: a bad
  // step after one step and one blank line is reported as 3.
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    try {
      steps.push_back(call::parseStep(line));
    } catch (const Error& e) {
      usageError(file + ":" + std::to_string(n) + ": " + e.message());
    }
  }
  return steps;
}

std::vector<call::Step> oneCall(const Options& o) {
  call::Step step;
  step.op = o.op;
  if (o.args) {
    // Malformed text yields a discarded value instead of an exception. That is not an array
    // either, so one check covers both cases.
    step.args = Json::parse(*o.args, nullptr, /*allow_exceptions=*/false);
    if (!step.args.is_array()) usageError("ARGS must be a JSON array");
  }
  return {step};
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the arguments are read and any file is opened.
  ordavix::security::Harden();
  const Options o = parseOptions(argc, argv);
  // Steps and answers are both read before the App exists, so a usage error ends the process with
  // nothing started.
  const std::vector<call::Step> steps = o.script.empty() ? oneCall(o) : readScript(o.script);

  // Without --answers the list of dialog answers is empty.
  Json answers = Json::array();
  if (!o.answersFile.empty()) {
    try {
      answers = ordavix::app::ScriptedDialogs::LoadFile(o.answersFile);
    } catch (const Error& e) {
      usageError(e.message());
    }
  }
  ordavix::app::ScriptedDialogs dialogs(std::move(answers));
  const auto gate = testGate(o);

  // The order of these declarations matters, since locals go in reverse. The runner goes first and
  // its destructor joins the workers, which use the App, the shell and the output; the gate,
  // passed as a bare pointer, outlives the App.
  call::Output out;
  call::RecordingShell shell(out, dialogs);
  auto app = ordavix::app::NewApp({.gate = gate.get()});
  call::Runner runner(*app, shell, out, o.noContext);
  // Start-up precedes the model load, unless --no-context put it off to a __startup step; the
  // model is then loaded before start-up.
  runner.start();
  if (!o.modelDir.empty()) {
    try {
      ordavix::app::installModel(*app, o.modelDir);
    } catch (const Error& e) {
      std::fprintf(stderr, "ordavix-call: load model: %s\n", e.message().c_str());
      return 1;
    }
  }
  for (const auto& step : steps) runner.run(step);
  runner.finish();
  // An operation that fails does not change the exit status; its error is in its output line.
  return 0;
}
