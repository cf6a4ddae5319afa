// Stop requests on Windows: Ctrl+C and Ctrl+Break in the console, the
// console closing, the user logging off and the system shutting down. The
// run ends at its next safe point as on a stop signal; the exit status and
// the log name them like the signals Linux sends.
#include <windows.h>

#include <csignal>

#include "platform/Signals.h"

namespace {

volatile LONG stopSignal = 0;

// Linux's numbers, so a stopped run ends with the same status everywhere.
constexpr int kSigHup = 1;

int SignalOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: return SIGINT;
    case CTRL_BREAK_EVENT: return SIGBREAK;
    case CTRL_CLOSE_EVENT: return kSigHup;
    default: return SIGTERM;  // log off, shut down
  }
}

BOOL WINAPI NoteStop(DWORD event) {
  InterlockedCompareExchange(&stopSignal, SignalOf(event), 0);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // The process ends when this returns: give the run the few seconds the
  // system allows to reach its safe point first (it ends the process sooner
  // itself when it does).
  Sleep(4500);
  return TRUE;
}

}  // namespace

void CatchStopSignals() { SetConsoleCtrlHandler(NoteStop, TRUE); }

int StopSignal() { return static_cast<int>(stopSignal); }

std::string SignalName(int signal) {
  switch (signal) {
    case SIGINT: return "Ctrl+C";
    case SIGBREAK: return "Ctrl+Break";
    case kSigHup: return "the console closing";
    case SIGTERM: return "the session ending";
    default: return "signal " + std::to_string(signal);
  }
}
