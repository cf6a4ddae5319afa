/*
 * Maps each error kind to the class name shown for it, and turns a pending stop signal into a
 * Stopped failure.
 */
#include "storage/Errors.h"

#include "platform/Signals.h"

const char* ErrorClassName(TErrorKind kind) {
  switch (kind) {
    case TErrorKind::InOut: return "EInOutError";
    case TErrorKind::FileCreate: return "EFCreateError";
    case TErrorKind::FileOpen: return "EFOpenError";
    case TErrorKind::StringList: return "EStringListError";
    case TErrorKind::ZeroDivide: return "EZeroDivide";
    case TErrorKind::Stopped: return "EAbort";
    case TErrorKind::Database:
    case TErrorKind::DatabaseDamaged: return "EDatabaseError";
    // Foreign falls through to the generic name, as would any value outside the enumeration.
    case TErrorKind::Foreign: break;
  }
  return "Exception";
}

void ThrowIfStopped() {
  // Only a nonzero StopSignal result throws, and that signal's name goes into the message.
  if (const int signal = StopSignal()) throw EVarnoError(TErrorKind::Stopped, "Stopped by " + SignalName(signal));
}
