#include "internal/base/temp_output.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "internal/base/error.h"
#include "internal/base/files.h"
#include "internal/base/regular_file.h"

namespace ordavix {

namespace {

// The temporary files being written, for the signal handler. A slot's path
// is written between two steps of its sequence number, so the handler copies
// it only when the number is even and unchanged around the copy.
struct LiveSlot {
  std::atomic<bool> used{false};
  std::atomic<unsigned> seq{0};
  char path[PATH_MAX];
};
constexpr int kLiveSlots = 64;
LiveSlot liveSlots[kLiveSlots];

int claimSlot(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kLiveSlots; ++i) {
    bool expected = false;
    if (!liveSlots[i].used.compare_exchange_strong(expected, true)) continue;
    LiveSlot& slot = liveSlots[i];
    slot.seq.fetch_add(1);
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.seq.fetch_add(1);
    return i;
  }
  return -1;  // more than 64 at once: the others are left to the start-up sweep
}

void releaseSlot(int i) {
  if (i < 0) return;
  liveSlots[i].seq.fetch_add(1);
  liveSlots[i].path[0] = '\0';
  liveSlots[i].seq.fetch_add(1);
  liveSlots[i].used.store(false);
}

extern "C" void removeAndResignal(int sig) {
  RemoveTemporaryOutputs();
  // SA_RESETHAND restored the default action: end as the signal would have.
  ::raise(sig);
}

// Installed the first time an output is written, where nobody else handles
// the signal: a program with its own handler calls RemoveTemporaryOutputs.
void installSignalCleanup() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int sig : {SIGINT, SIGTERM}) {
      struct sigaction current {};
      if (::sigaction(sig, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
      struct sigaction sa {};
      sa.sa_handler = removeAndResignal;
      sigemptyset(&sa.sa_mask);
      sa.sa_flags = SA_RESETHAND;
      ::sigaction(sig, &sa, nullptr);
    }
  });
}

}  // namespace

void RemoveTemporaryOutputs() {
  for (LiveSlot& slot : liveSlots) {
    if (!slot.used.load()) continue;
    unsigned before = slot.seq.load();
    if (before % 2 != 0) continue;
    char copy[PATH_MAX];
    for (std::size_t i = 0; i < sizeof copy; ++i) {
      copy[i] = slot.path[i];
      if (copy[i] == '\0') break;
    }
    copy[sizeof copy - 1] = '\0';
    if (slot.seq.load() == before && copy[0] != '\0') ::unlink(copy);
  }
}

TempOutput::TempOutput(const std::string& destination, std::string_view prefix) : destination_(destination) {
  CheckDestination(destination);
  installSignalCleanup();
  std::string pattern = folderOf(destination) + "/" + std::string(prefix) + "XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) {
    int err = errno;
    throw Error::Wrap("create temp", "open " + pattern + ": " + errnoText(err));
  }
  path_ = pattern;
  slot_ = claimSlot(path_);
  file_ = fdopen(fd, "wb");
  if (!file_) {
    int err = errno;
    ::close(fd);
    unlink(path_.c_str());
    releaseSlot(slot_);
    throw Error::Wrap("create temp", "open " + path_ + ": " + errnoText(err));
  }
}

TempOutput::~TempOutput() {
  if (file_) std::fclose(file_);
  if (!committed_) unlink(path_.c_str());
  releaseSlot(slot_);
}

void TempOutput::write(std::string_view bytes, std::string_view step) {
  if (!file_) throw Error::Wrap(step, "write " + path_ + ": file already closed");
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    int err = errno;
    throw Error::Wrap(step, "write " + path_ + ": " + errnoText(err));
  }
}

void TempOutput::close(std::string_view step) {
  if (!file_) return;
  std::FILE* f = file_;
  file_ = nullptr;
  bool failed = std::fflush(f) != 0;
  int err = errno;
  if (!failed && fsync(fileno(f)) != 0) {
    failed = true;
    err = errno;
  }
  if (std::fclose(f) != 0 && !failed) {
    failed = true;
    err = errno;
  }
  if (failed) throw Error::Wrap(step, "close " + path_ + ": " + errnoText(err));
}

void TempOutput::commit() {
  close("close temp");
  CheckDestination(destination_);  // nothing special put in its place meanwhile
  if (std::rename(path_.c_str(), destination_.c_str()) != 0) {
    int err = errno;
    throw Error::Wrap("rename into place", "rename " + path_ + " " + destination_ + ": " + errnoText(err));
  }
  committed_ = true;
  releaseSlot(std::exchange(slot_, -1));
}

void writeFileReplacing(const std::string& path, std::string_view bytes, std::string_view prefix) {
  TempOutput out(path, prefix);
  out.write(bytes, "write " + path);
  out.close("write " + path);
  out.commit();
}

}  // namespace ordavix
