/*
 * Maps the first argument to a registered command and the command's outcome to an exit code. The
 * remaining words go into Args, from which the command takes what it needs. Wrong use ends in 2
 * and a failed operation in 1, both with a message on stderr.
 */
#include <iostream>

#include "internal/base/error.h"
#include "tools/probe/probe.h"

namespace {
int usage() {
  std::cerr << "usage: ordavix-probe COMMAND [options]\ncommands:\n";
  for (const auto& [name, cmd] : ordavix::probe::commands()) std::cerr << "  " << cmd.first << "\n";
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  if (argc < 2) return usage();
  const auto& cmds = ordavix::probe::commands();
  auto it = cmds.find(argv[1]);
  if (it == cmds.end()) {
    std::cerr << "ordavix-probe: unknown command " << argv[1] << "\n";
    return usage();
  }
  ordavix::probe::Args args(std::vector<std::string>(argv + 2, argv + argc));
  try {
    it->second.second(args);
  } catch (const ordavix::probe::UsageError& e) {
    std::cerr << "usage: " << it->second.first << "\n" << e.what() << "\n";
    return 2;
  } catch (const ordavix::Error& e) {
    // An Error that is kUsage counts as wrong use, just like a UsageError.
    if (e.Is(ordavix::kUsage)) {
      std::cerr << "usage: " << it->second.first << "\n" << e.what() << "\n";
      return 2;
    }
    // Flushed first, so that on a shared terminal the message comes after any output already
    // written.
    std::cout.flush();
    std::cerr << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << e.what() << "\n";
    return 1;
  }
  std::cout.flush();
  return 0;
}
