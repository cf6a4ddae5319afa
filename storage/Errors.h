#pragma once
// The program's one error type. A failure that leaves an operation is an
// EVarnoError carrying its kind and a message; the class name the run log and
// the messages show for a kind ("EInOutError", "EFCreateError", ...) comes
// from one place, ErrorClassName. A failure inside the conversion run also
// carries the step it happened in, for the last-resort handler.
#include <stdexcept>
#include <string>

enum class TErrorKind {
  InOut,       // a file could not be opened or read as a document
  FileCreate,  // a file could not be created or written
  FileOpen,    // a file could not be opened for reading
  StringList,  // a list was used outside its bounds or rules
  ZeroDivide,  // a performance threshold of 0 was divided by
  Foreign,     // a failure that is not the program's own (out of memory ...)
  Stopped,     // a stop signal asked the run to end
  Database,    // the run's database is out of reach (no permission, a full disk, a folder in its place)
  DatabaseDamaged,  // the run's database is damaged, or not a database
};

// The class name shown for a kind.
const char* ErrorClassName(TErrorKind kind);

class EVarnoError : public std::exception {
 public:
  EVarnoError(TErrorKind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  TErrorKind Kind() const noexcept { return kind_; }
  std::string ClassName() const { return ErrorClassName(kind_); }
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

  // The run's step when the failure happened ("Sort_2"); empty when not known.
  const std::string& Step() const noexcept { return step_; }
  bool HasStep() const noexcept { return hasStep_; }
  void SetStep(std::string step) {
    step_ = std::move(step);
    hasStep_ = true;
  }

 private:
  TErrorKind kind_;
  std::string message_;
  std::string step_;
  bool hasStep_ = false;
};

// Replaces the first "%s" (or "%d") of a message pattern by a value.
inline std::string FormatMessage(const std::string& pattern, const std::string& value) {
  for (size_t i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] == '%' && (pattern[i + 1] == 's' || pattern[i + 1] == 'd')) {
      return pattern.substr(0, i) + value + pattern.substr(i + 2);
    }
  }
  return pattern;
}

// A message followed by why it happened, when that is known:
// "Cannot create file x.htm: Permission denied".
inline std::string WithCause(const std::string& message, const std::string& cause) {
  return cause.empty() ? message : message + ": " + cause;
}

inline EVarnoError EInOutError(const std::string& message, const std::string& cause = "") {
  return {TErrorKind::InOut, WithCause(message, cause)};
}
inline EVarnoError EFCreateError(const std::string& path, const std::string& cause = "") {
  return {TErrorKind::FileCreate, WithCause(FormatMessage("Cannot create file %s", path), cause)};
}
inline EVarnoError EFOpenError(const std::string& path, const std::string& cause = "") {
  return {TErrorKind::FileOpen, WithCause(FormatMessage("Cannot open file %s", path), cause)};
}
inline EVarnoError EStringListError(const std::string& message) { return {TErrorKind::StringList, message}; }
// The run's database failed; damaged tells a file that is not a database (or
// a damaged one) from one that is out of reach.
inline EVarnoError EDatabaseError(const std::string& message, bool damaged) {
  return {damaged ? TErrorKind::DatabaseDamaged : TErrorKind::Database, message};
}
inline bool IsDatabaseError(const EVarnoError& e) {
  return e.Kind() == TErrorKind::Database || e.Kind() == TErrorKind::DatabaseDamaged;
}
inline EVarnoError EZeroDivide() { return {TErrorKind::ZeroDivide, "Floating point division by zero"}; }

// Ends the operation with a Stopped failure when a stop signal came: called
// at the points where a run may end without leaving anything half written.
void ThrowIfStopped();
