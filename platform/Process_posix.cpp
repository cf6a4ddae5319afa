#include "platform/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

// Once stopped, the command's process group gets this long to end after
// SIGTERM before SIGKILL.
constexpr uint64_t kTermGraceMs = 2000;
// How often a command that says nothing is looked at.
constexpr int kPollMs = 50;

uint64_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1000000;
}

class TFd {
 public:
  TFd() = default;
  explicit TFd(int fd) : fd_(fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() { Close(); }
  int Get() const { return fd_; }
  bool Open() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int* Out() { return &fd_; }

 private:
  int fd_ = -1;
};

bool MakePipe(TFd& read, TFd& write) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  *read.Out() = fds[0];
  *write.Out() = fds[1];
  return true;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The command's side: stdin from the pipe, stdout and stderr into the other,
// a process group of its own (so that what it starts can be stopped with
// it), no blocked signals and the default action of those the program
// handles or ignores itself.
class TSpawnSetup {
 public:
  TSpawnSetup(int stdinFd, int outputFd) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_adddup2(&actions_, stdinFd, 0);
    posix_spawn_file_actions_adddup2(&actions_, outputFd, 1);
    posix_spawn_file_actions_adddup2(&actions_, outputFd, 2);
    posix_spawnattr_init(&attr_);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGXFSZ, SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    posix_spawnattr_setpgroup(&attr_, 0);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~TSpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  int Spawn(const std::string& command, pid_t& pid) {
    std::string shell = "/bin/sh", dashC = "-c", line = command;
    char* argv[] = {shell.data(), dashC.data(), line.data(), nullptr};
    return posix_spawn(&pid, "/bin/sh", &actions_, &attr_, argv, environ);
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

// SIGPIPE, which a write to a command that stopped reading raises, is held
// back on this thread while the command runs (the write fails with EPIPE
// instead), and one that came is taken off before the mask is restored.
class TNoSigpipe {
 public:
  TNoSigpipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old_);
  }
  ~TNoSigpipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    const timespec zero{};
    while (sigtimedwait(&pipe, nullptr, &zero) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t old_;
};

// Reads what the command printed while there is something, keeping the
// first bytes; false at its end.
bool Drain(int fd, std::string& kept) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      const size_t room = TCommandOutcome::kKeptOutput - std::min(kept.size(), TCommandOutcome::kKeptOutput);
      kept.append(buffer, std::min(static_cast<size_t>(n), room));
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

void Note(TCommandOutcome& outcome, int status) {
  if (WIFEXITED(status)) outcome.ExitStatus = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) outcome.Signal = WTERMSIG(status);
}

// Stops the command's process group: SIGTERM, a grace, then SIGKILL.
void StopGroup(pid_t pid, TCommandOutcome& outcome) {
  kill(-pid, SIGTERM);
  const uint64_t until = NowMs() + kTermGraceMs;
  int status = 0;
  while (NowMs() < until) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      Note(outcome, status);
      kill(-pid, SIGKILL);  // what it left behind
      return;
    }
    poll(nullptr, 0, 20);
  }
  kill(-pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  Note(outcome, status);
}

class TPosixCommandRunner final : public ICommandRunner {
 public:
  TCommandOutcome Run(const std::string& command, std::string_view input, int timeoutSec,
                      const std::function<bool()>& stopAsked) const override {
    TCommandOutcome outcome;
    const uint64_t started = NowMs();
    TFd inRead, inWrite, outRead, outWrite;
    if (!MakePipe(inRead, inWrite) || !MakePipe(outRead, outWrite)) {
      outcome.Error = std::strerror(errno);
      return outcome;
    }
    TNoSigpipe noSigpipe;
    pid_t pid = 0;
    const int spawned = TSpawnSetup(inRead.Get(), outWrite.Get()).Spawn(command, pid);
    inRead.Close();
    outWrite.Close();
    if (spawned != 0) {
      outcome.Error = std::strerror(spawned);
      return outcome;
    }
    outcome.Started = true;
    SetNonBlocking(inWrite.Get());
    SetNonBlocking(outRead.Get());
    if (input.empty()) inWrite.Close();

    const uint64_t deadline = started + static_cast<uint64_t>(timeoutSec > 0 ? timeoutSec : 0) * 1000;
    size_t written = 0;
    int status = 0;
    for (;;) {
      const pid_t ended = waitpid(pid, &status, WNOHANG);
      if (ended == pid) {
        Note(outcome, status);
        break;
      }
      if (NowMs() >= deadline) {
        outcome.TimedOut = true;
        break;
      }
      if (stopAsked && stopAsked()) {
        outcome.Stopped = true;
        break;
      }
      pollfd fds[2];
      nfds_t count = 0;
      if (outRead.Open()) fds[count++] = {outRead.Get(), POLLIN, 0};
      if (inWrite.Open()) fds[count++] = {inWrite.Get(), POLLOUT, 0};
      poll(count > 0 ? fds : nullptr, count, kPollMs);
      if (outRead.Open() && !Drain(outRead.Get(), outcome.Output)) outRead.Close();
      if (inWrite.Open()) {
        const ssize_t n = write(inWrite.Get(), input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<size_t>(n);
        // All of it given, or the command stopped reading: its end of input.
        if (written == input.size() || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
          inWrite.Close();
      }
    }
    inWrite.Close();
    if (outcome.TimedOut || outcome.Stopped) StopGroup(pid, outcome);
    // What it printed last; what it left running in the background may hold
    // the pipe open, so nothing is waited for.
    if (outRead.Open()) Drain(outRead.Get(), outcome.Output);
    outcome.Milliseconds = NowMs() - started;
    return outcome;
  }
};

}  // namespace

const ICommandRunner& RealCommandRunner() {
  static const TPosixCommandRunner runner;
  return runner;
}
