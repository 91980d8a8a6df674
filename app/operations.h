// The one table of bound operations: name (as the page calls it) -> handler.
// The shell's bridge and ordavix-call both dispatch through CallOperation;
// nothing else lists operations.
//
//   OperationResult r = CallOperation(app, "PickFolder", Json::array({"Output"}));
//   if (r.error) reject(*r.error); else resolve(r.value);
//
// To add an operation: write it as a free function over App& in the file of
// its group (app/<group>.cpp, declared in app/<group>.h), then add one line
// `bound("Name", &Name),` to the table in operations.cpp.
//
// Thread-safety: the table is built once and only read; CallOperation may
// run on any number of threads at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell.h"

namespace ordavix::app {

class App;

struct OperationResult {
  Json value;                        // null when the operation has no result
  std::optional<std::string> error;  // the rejection text when it failed
};

// Runs op with its arguments (a JSON array). Never throws: an unknown name
// gives "unknown operation NAME", arguments that do not fit "bad arguments
// for NAME: <why>", a failing operation its error's message.
OperationResult CallOperation(App& app, std::string_view op, const Json& args);

bool HasOperation(std::string_view op);
// Every bound name, sorted.
std::vector<std::string> OperationNames();

}  // namespace ordavix::app
