// Runs build/bin/ordavix-probe (or another program) as a child process with
// the given stdin bytes and collects exit code, stdout and stderr.
//
//   ProbeResult r = RunProbe({"split"}, "a b");
//   EXPECT_EQ(r.code, 0);
//   auto j = nlohmann::json::parse(r.out);
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace ordavix::testing {

// The defaults also stand for a run that never began: code stays -1 when the pipes cannot be made.
struct ProbeResult {
  int code = -1;
  std::string out;
  std::string err;
  // The last line of stderr (the error's message on exit 1).
  std::string lastErrLine() const {
    // Works on a copy, so err keeps its line feeds. With err "a\nb\n" the copy becomes "a\nb" and
    // the result is "b"; an empty err gives "".
    std::string e = err;
    while (!e.empty() && e.back() == '\n') e.pop_back();
    auto nl = e.rfind('\n');
    return nl == std::string::npos ? e : e.substr(nl + 1);
  }
};

// The environment variable wins over the path built in by the macro; the last resort is relative
// to the current folder.
inline std::string BinDir() {
  const char* d = std::getenv("ORDAVIX_BIN_DIR");
#ifdef ORDAVIX_BIN_DIR
  if (!d) d = ORDAVIX_BIN_DIR;
#endif
  return d ? d : "build/bin";
}

inline std::string SourceDir() {
  const char* d = std::getenv("ORDAVIX_SOURCE_DIR");
#ifdef ORDAVIX_SOURCE_DIR
  if (!d) d = ORDAVIX_SOURCE_DIR;
#endif
  return d ? d : ".";
}

// Feeds stdin and drains stdout and stderr in one poll loop, then reaps the child. Doing these one
// after another could hang both sides: a child blocked on a full stdout pipe stops reading its
// stdin.
inline ProbeResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                              const std::string& input) {
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child must drop its copy of in[1] too, or it would hold its own stdin open and never see
    // end of input.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails, so a program that cannot be started shows up as code 127.
    _exit(127);
  }
  // The parent's copies of the child's ends have to go: while out[1] or err[1] is open here, the
  // reads below never reach end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  ProbeResult r;
  std::size_t written = 0;
  // A blocking write of an input larger than the pipe would stall the loop while output waits to
  // be read. Non-blocking, it takes what fits and `written` marks where the next round goes on.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  bool inOpen = true;
  if (input.empty()) {
    close(in[1]);
    inOpen = false;
  }
  bool outOpen = true, errOpen = true;
  char buf[65536];
  while (outOpen || errOpen) {
    pollfd fds[3];
    int n = 0;
    // An index of -1 means the pipe is closed and has no entry in fds this round.
    int iOut = -1, iErr = -1, iIn = -1;
    if (outOpen) {
      fds[n] = {out[0], POLLIN, 0};
      iOut = n++;
    }
    if (errOpen) {
      fds[n] = {err[0], POLLIN, 0};
      iErr = n++;
    }
    if (inOpen) {
      fds[n] = {in[1], POLLOUT, 0};
      iIn = n++;
    }
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (iIn >= 0 && (fds[iIn].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t w = write(in[1], input.data() + written, input.size() - written);
      if (w > 0) written += static_cast<std::size_t>(w);
      if (w < 0 || written == input.size()) {
        close(in[1]);
        inOpen = false;
      }
    }
    for (auto [idx, fd, dst, open] :
         {std::tuple{iOut, out[0], &r.out, &outOpen}, std::tuple{iErr, err[0], &r.err, &errOpen}}) {
      // A hang-up may come without POLLIN once the writer is gone; the read then returns 0, which
      // closes this side and lets the loop end.
      if (idx >= 0 && (fds[idx].revents & (POLLIN | POLLHUP | POLLERR))) {
        ssize_t got = read(fd, buf, sizeof buf);
        if (got > 0)
          dst->append(buf, static_cast<std::size_t>(got));
        else {
          close(fd);
          *open = false;
        }
      }
    }
  }
  // The child may close both outputs before taking all its input; closing stdin first keeps
  // waitpid from waiting on a child that still reads.
  if (inOpen) close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives 128 plus its number, so signal 9 gives 137.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

inline ProbeResult RunProbe(const std::vector<std::string>& args, const std::string& input = "") {
  return RunProgram(BinDir() + "/ordavix-probe", args, input);
}

}  // namespace ordavix::testing
