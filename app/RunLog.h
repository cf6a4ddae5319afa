#pragma once
// The run log beside the executable: append only, one line per call, each
// flushed to disk at once. Write2Log("") writes the closing marker and closes
// the file; the next line reopens it with a new opening marker. Callers guard
// every call with TestMode > 0. Control characters of a text (a report name
// holding a line feed) are written as visible escapes, so a line of the log
// is always one event of the program.
#include <string>

#include "platform/Clock.h"
#include "storage/kvFileUtils.h"

class TRunLog {
 public:
  static constexpr const char* LogBanner = "--- LOG File is ";

  // The log is written on disk and stamped by clock.
  TRunLog(IDisk& disk, const IClock& clock, std::string fileName = "varno_w.log")
      : fileName_(std::move(fileName)), disk_(disk), clock_(clock) {}
  TRunLog(const TRunLog&) = delete;
  TRunLog& operator=(const TRunLog&) = delete;

  void SetFileName(const std::string& fileName) { fileName_ = fileName; }
  const std::string& FileName() const { return fileName_; }
  // Never raises: a log that cannot be opened stays silent for the run.
  void Write2Log(const std::string& text);
  // One event written as two lines: the error handler's entry, whose message
  // stands on the line after its heading.
  void Write2Log(const std::string& heading, const std::string& continuation);

 private:
  void AppendLine(const std::string& text);
  // An entry whose control characters are shown already ("" closes the log).
  void WriteEntry(const std::string& entry);
  std::string fileName_;
  IDisk& disk_;
  const IClock& clock_;
  bool logOpen_ = false;
  THandle handle_;
};
