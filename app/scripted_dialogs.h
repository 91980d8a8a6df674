// Dialog answers given in advance, for tests: ordavix-call's fake shell
// and the real window under `ordavix --automation --answers FILE` take them
// in order instead of asking anyone.
//
// The answers file is a JSON array; each entry answers one dialog:
//   "/home/a/x.docx"        a path (open, folder, save) or a one-path list
//   ["/a.docx", "/b.docx"]  the paths of an open-multiple dialog
//   ""                      cancel (an empty path or list)
//   "Yes"                   a question's button (only "Yes" means yes)
//   {"error": "TEXT"}       the dialog itself fails with TEXT
// A dialog asked after the list is used up fails with "no answer left".
//
//   ScriptedDialogs answers(ScriptedDialogs::LoadFile("answers.json"));
//   Json a = answers.take();                 // as given, for the record
//   std::string path = replyPath(a, DialogKind::Save);   // throws for {"error":...}
//
// Thread-safety: take may be called from any thread; answers go out in
// order, one to each caller.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell.h"

namespace ordavix::app {

enum class DialogKind { Open, OpenMultiple, Folder, Save, Question };

// "open", "open-multiple", "folder", "save", "question".
std::string_view dialogKindName(DialogKind kind);

inline constexpr std::string_view kNoAnswerLeft = "no answer left";

class ScriptedDialogs {
 public:
  ScriptedDialogs() = default;
  // Throws Error "answers: ..." unless answers is an array.
  explicit ScriptedDialogs(Json answers);
  // Reads the answers of a file. Throws Error "answers FILE: <why>".
  static Json LoadFile(const std::string& file);

  // The next answer as given; {"error": "no answer left"} once used up.
  Json take();

 private:
  std::mutex mu_;
  Json answers_ = Json::array();
  std::size_t next_ = 0;
};

// The reply that an answer gives a dialog of the kind: a path for open,
// folder and save, the button for a question. Throws Error with the text of
// an {"error": TEXT} answer, or "answer does not fit a KIND dialog".
std::string replyText(const Json& answer, DialogKind kind);
// The reply of an open-multiple dialog: a list of paths ("" is an empty
// list, any other text a list of one).
std::vector<std::string> replyPaths(const Json& answer);

}  // namespace ordavix::app
