// ordavix-call's stdout: one compact JSON object per line, in the order
// things happen, whichever thread writes them.
#pragma once

#include <cstdio>
#include <mutex>

#include "app/shell.h"

namespace ordavix::call {

class Output {
 public:
  explicit Output(std::FILE* out = stdout) : out_(out) {}

  // Writes the object and a line feed, then flushes. Invalid UTF-8 in any
  // text is replaced, so no line can fail.
  void line(const app::Json& object) {
    const std::string text = object.dump(-1, ' ', false, app::Json::error_handler_t::replace);
    std::lock_guard lock(mu_);
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
  }

 private:
  std::mutex mu_;
  std::FILE* out_;
};

}  // namespace ordavix::call
