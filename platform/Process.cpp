/*
 * Puts a command's outcome into words for the log. It checks, in order: start failure, time limit,
 * stop request, signal, then exit status.
 */
#include "platform/Process.h"

std::string TCommandOutcome::Describe(int timeoutSec) const {
  if (!Started) return "could not be started: " + Error;
  if (TimedOut) return "stopped after the time limit of " + std::to_string(timeoutSec) + " s";
  if (Stopped) return "stopped: the run was asked to stop";
  if (Signal != 0) return "killed by signal " + std::to_string(Signal);
  return "exit status " + std::to_string(ExitStatus);
}
