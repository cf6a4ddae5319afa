#pragma once
// Running a command of the administrator's from the run: the command line
// is the settings' own text, given to the system's command interpreter
// (/bin/sh -c on Linux, cmd /c on Windows); what the program has to say
// goes to the command's standard input, never into its command line. The
// command is stopped (with everything it started) after a time limit, and
// what it printed is kept, up to a bound, for the log.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct TCommandOutcome {
  bool Started = false;   // false: it could not be started (Error says why)
  bool TimedOut = false;  // stopped at the time limit
  bool Stopped = false;   // stopped because the run was asked to stop
  int ExitStatus = -1;    // when it ended by itself: its exit status, or
  int Signal = 0;         // the signal that ended it (POSIX)
  std::string Output;     // its standard output and error, the first kKeptOutput bytes
  std::string Error;      // why it could not be started
  uint64_t Milliseconds = 0;

  static constexpr size_t kKeptOutput = 4096;
  // It ran, ended by itself and said so with exit status 0.
  bool Succeeded() const { return Started && !TimedOut && !Stopped && Signal == 0 && ExitStatus == 0; }
  // How it ended, in words: "exit status 0", "killed by signal 9", "stopped
  // after the time limit of 60 s", "could not be started: ...".
  std::string Describe(int timeoutSec) const;
};

class ICommandRunner {
 public:
  virtual ~ICommandRunner() = default;
  // Runs command with input on its standard input, at most timeoutSec
  // seconds; stopAsked is polled while it runs and stops it when true.
  virtual TCommandOutcome Run(const std::string& command, std::string_view input, int timeoutSec,
                              const std::function<bool()>& stopAsked) const = 0;
};

// The system's own.
const ICommandRunner& RealCommandRunner();
