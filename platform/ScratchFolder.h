#pragma once
// A folder of this process's own for files that a library writes by name
// (the spreadsheet writer hands its output to the C library's fopen): made
// fresh, open to this account alone, so that nobody can plant a link in it,
// and removed with everything in it when dropped.
#include <functional>
#include <string>
#include <string_view>

class TScratchFolder {
 public:
  // Makes the folder in the system's temporary folder; Valid() says whether
  // that worked (Failure() why not).
  TScratchFolder();
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  bool Valid() const { return !path_.empty(); }
  const std::string& Failure() const { return failure_; }
  // The path of a file in the folder, in the form the C library's fopen
  // takes (on Windows the system's ANSI code page, or the short form of a
  // path that code page cannot spell).
  std::string FilePath(const std::string& name) const;
  // Hands a file of the folder to take piece by piece, in order; false when
  // it cannot be read to its end.
  bool ReadFile(const std::string& name, const std::function<void(std::string_view)>& take) const;

 private:
  std::string path_;  // with its separator at the end; "" when not made
  std::string failure_;
};
