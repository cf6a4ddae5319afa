#pragma once
// The program's own error type. Every failure that leaves an operation is an
// EVarnoError carrying the class name the run log reports ("EInOutError",
// "EStringListError", "EFCreateError", ...) and a message that the last-resort
// handler may rewrite before showing it.
#include <stdexcept>
#include <string>

class EVarnoError : public std::exception {
 public:
  EVarnoError(std::string className, std::string message)
      : className_(std::move(className)), message_(std::move(message)) {}

  const std::string& ClassName() const noexcept { return className_; }
  const std::string& Message() const noexcept { return message_; }
  void SetMessage(std::string message) { message_ = std::move(message); }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string className_;
  std::string message_;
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

inline EVarnoError EInOutError(const std::string& message) { return {"EInOutError", message}; }
inline EVarnoError EFCreateError(const std::string& path) {
  return {"EFCreateError", FormatMessage("Cannot create file %s", path)};
}
inline EVarnoError EFOpenError(const std::string& path) {
  return {"EFOpenError", FormatMessage("Cannot open file %s", path)};
}
inline EVarnoError EStringListError(const std::string& message) { return {"EStringListError", message}; }
inline EVarnoError EZeroDivide() { return {"EZeroDivide", "Floating point division by zero"}; }
