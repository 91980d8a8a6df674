// TempOutput: writes an output file safely beside its destination — a
// temporary file in the destination's folder, renamed over the destination
// only when everything has been written, so a failure never leaves a half
// file and never touches an existing destination.
//
//   TempOutput out(destination, ".ordavix-pdf-");   // "create temp: ..." on failure
//   out.write(bytes, "write pdf");                   // "write pdf: ..." on failure
//   out.commit();                                    // "rename into place: ..."
//
// The temporary file is named <prefix> + a random part and created exclusively
// (mkstemp, mode 0600, which the output keeps). Until commit() succeeds the
// destructor closes and removes it, and so does SIGINT or SIGTERM: unless the
// program handles them itself (then its handler calls RemoveTemporaryOutputs),
// the first output installs a handler that removes every temporary file being
// written and then ends the process as the signal would. A destination that
// exists and is not a regular file is refused before anything is written
// ("destination <path> is a directory, not a regular file", regular_file.h), and
// again before the rename. One object per output; not shared between threads.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace ordavix {

class TempOutput {
 public:
  // Throws Error "create temp: <cause>", or the destination's refusal.
  TempOutput(const std::string& destination, std::string_view prefix);
  ~TempOutput();
  TempOutput(const TempOutput&) = delete;
  TempOutput& operator=(const TempOutput&) = delete;

  const std::string& path() const { return path_; }
  // The open stream (owned by this object; closed by close()/commit()).
  std::FILE* file() const { return file_; }
  // Writes all bytes; throws Error "<step>: <cause>".
  void write(std::string_view bytes, std::string_view step);
  // Flushes and closes; throws Error "<step>: <cause>".
  void close(std::string_view step);
  // Closes (when still open) and renames onto the destination; throws Error
  // "rename into place: <cause>".
  void commit();

 private:
  std::string destination_;
  std::string path_;
  std::FILE* file_ = nullptr;
  bool committed_ = false;
  int slot_ = -1;  // its place among the files a signal removes
};

// Removes every temporary output being written. Async-signal-safe: for a
// program's own SIGINT / SIGTERM handler.
void RemoveTemporaryOutputs();

// Writes bytes as the whole file at path (mode 0600) through a TempOutput
// named prefix + a random part beside it, so a failure leaves the old file
// or none. Throws Error "create temp: ...", "write <path>: ...", "rename
// into place: ...", or the refusal of a destination that is no regular file.
void writeFileReplacing(const std::string& path, std::string_view bytes, std::string_view prefix);

}  // namespace ordavix
