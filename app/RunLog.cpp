#include "app/RunLog.h"

#include "storage/kvStrUtils.h"

void TRunLog::AppendLine(const std::string& text) {
  // Seek to the end before every write so lines appended by others meanwhile
  // are kept, then push the line to disk.
  FileSeekEnd(handle_);
  WriteRaw(handle_, LogTimestamp(clock_) + text + "\r\n");
  FlushHandle(handle_);
}

void TRunLog::Write2Log(const std::string& text) { WriteEntry(text.empty() ? "" : VisibleText(text)); }

// The line end between the two belongs to the entry; every other control
// character is shown.
void TRunLog::Write2Log(const std::string& heading, const std::string& continuation) {
  WriteEntry(VisibleText(heading) + "\r\n" + VisibleText(continuation));
}

void TRunLog::WriteEntry(const std::string& entry) {
  if (!logOpen_) {
    // Even the closing call opens the file first, so every run that logs
    // leaves an "open"/"closed" pair.
    logOpen_ = true;
    handle_ = OpenFileHandle(disk_, fileName_, faReadWrite, fsShareReadWrite, fdOpenAlways, /*writeThrough=*/true);
    // Only a regular file will do: writing into a pipe nobody reads would
    // stop the run once the pipe is full.
    if (!IsRegularFileHandle(handle_)) {
      CloseFileHandle(handle_);  // silent for the rest of the run: no further attempt
      return;
    }
    AppendLine(std::string(LogBanner) + "open");
  }
  if (!handle_) return;
  if (!entry.empty()) {
    AppendLine(entry);
    return;
  }
  AppendLine(std::string(LogBanner) + "closed");
  CloseFileHandle(handle_);
  logOpen_ = false;
}
