// TempOutput: the discipline by which every document writer produces its
// output — a new, uniquely named file in the destination's folder, written,
// closed, then renamed over the destination. Until Commit succeeds the
// destination is untouched; a TempOutput destroyed without Commit removes its
// file, so no failure leaves a partial output behind.
//
//   TempOutput tmp = TempOutput::Create(folderOf(dst), ".ordavix-redact-");
//   write(tmp.file());
//   tmp.Close();        // throws on a write-back error
//   tmp.Commit(dst);    // rename(2): replaces an existing destination
//
// The file is created with mode 0600 and opened for writing only. Not
// thread-safe; one owner.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace ordavix::docs {

// The folder part of a path ("." when it has none).
std::string folderOf(std::string_view path);

class TempOutput {
 public:
  // Creates "<folder>/<prefix><random>". Throws Error with the system's reason.
  static TempOutput Create(const std::string& folder, std::string_view prefix);

  TempOutput(TempOutput&& other) noexcept;
  TempOutput& operator=(TempOutput&&) = delete;
  TempOutput(const TempOutput&) = delete;
  ~TempOutput();

  std::FILE* file() const { return file_; }
  const std::string& path() const { return path_; }
  // Flushes and closes the file; throws Error when the data could not be written.
  void Close();
  // Renames the closed file to dst; afterwards the file is kept. Throws Error.
  void Commit(const std::string& dst);

 private:
  TempOutput(std::FILE* f, std::string path) : file_(f), path_(std::move(path)) {}
  std::FILE* file_;
  std::string path_;
  bool kept_ = false;
};

}  // namespace ordavix::docs
