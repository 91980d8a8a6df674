/*
 * Turns a prepared JSON array into dialog replies in two steps: take hands out the next raw entry
 * under the lock, and replyText or replyPaths converts it without the lock. Loading and
 * construction check only that the whole is an array, so an entry of the wrong shape fails at the
 * dialog that receives it. A scripted failure and an exhausted list travel as the same kind of
 * error object, which the converters throw.
 */
#include "app/scripted_dialogs.h"

#include <fstream>
#include <iterator>

#include "internal/base/error.h"

namespace ordavix::app {

namespace {

void throwIfError(const Json& answer) {
  // contains must come before the lookup, since operator[] on a const object needs an existing
  // key. {"error": 5} passes here and is then refused as a misfit by the converters.
  if (answer.is_object() && answer.contains("error") && answer["error"].is_string()) {
    throw Error(answer["error"].get<std::string>());
  }
}

Error doesNotFit(DialogKind kind) {
  return Error("answer does not fit a " + std::string(dialogKindName(kind)) + " dialog");
}

}  // namespace

std::string_view dialogKindName(DialogKind kind) {
  switch (kind) {
    case DialogKind::Open:
      return "open";
    case DialogKind::OpenMultiple:
      return "open-multiple";
    case DialogKind::Folder:
      return "folder";
    case DialogKind::Save:
      return "save";
    case DialogKind::Question:
      return "question";
  }
  return "unknown";
}

ScriptedDialogs::ScriptedDialogs(Json answers) : answers_(std::move(answers)) {
  if (!answers_.is_array()) throw Error("answers: expected a JSON array");
}

Json ScriptedDialogs::LoadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Error("answers " + file + ": cannot be read");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) throw Error("answers " + file + ": not JSON");
  if (!j.is_array()) throw Error("answers " + file + ": expected a JSON array");
  return j;
}

Json ScriptedDialogs::take() {
  std::lock_guard lock(mu_);
  // next_ stays at the end, so each later call gets this error again.
  if (next_ >= answers_.size()) return Json{{"error", kNoAnswerLeft}};
  return answers_[next_++];
}

std::string replyText(const Json& answer, DialogKind kind) {
  throwIfError(answer);
  if (answer.is_string()) return answer.get<std::string>();
  // ["/a"] answers a save dialog with "/a"; [] and a list of two are refused, as is a list for a
  // question.
  if (kind != DialogKind::Question && answer.is_array() && answer.size() == 1 && answer[0].is_string()) {
    return answer[0].get<std::string>();
  }
  throw doesNotFit(kind);
}

std::vector<std::string> replyPaths(const Json& answer) {
  throwIfError(answer);
  if (answer.is_string()) {
    std::string path = answer.get<std::string>();
    if (path.empty()) return {};
    return {std::move(path)};
  }
  if (!answer.is_array()) throw doesNotFit(DialogKind::OpenMultiple);
  std::vector<std::string> paths;
  for (const auto& p : answer) {
    if (!p.is_string()) throw doesNotFit(DialogKind::OpenMultiple);
    paths.push_back(p.get<std::string>());
  }
  return paths;
}

}  // namespace ordavix::app
