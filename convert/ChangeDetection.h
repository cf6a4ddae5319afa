#pragma once
// Change detection: the state file beside the program records the last-write
// time of every report file converted; a report whose time differs is
// converted again.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/kvIniFile.h"

// The report files of the input folder, in the order the run takes them,
// with their current date texts.
struct TInputScan {
  std::vector<std::string> Names;  // ascending byte order
  std::unordered_map<std::string, std::string> Dates;  // exact name -> date text

  void Add(const std::string& name, std::string date);
  bool Empty() const { return Names.empty(); }
};

// The state file as the run holds it: opened on first use (created empty
// when missing, so a second run started meanwhile fails on it before it
// writes any page) and held until Save or the end of the run.
class TStateFile {
 public:
  TStateFile(std::string path, bool allFiles) : path_(std::move(path)), allFiles_(allFiles) {}

  // Whether the state file misses the current date of any report. When it
  // holds them all, no page can be written in this run.
  bool AnyReportChanged(const TInputScan& scan);
  // The document, opened now if it was not yet. Throws EInOutError
  // ("Cannot open file ...") when another run holds it.
  TkvIniFile& Document();
  // Writes the recorded dates back (when any changed). True when the file
  // holds them afterwards. A run that fails never saves: the dates it
  // recorded are dropped with it, so it claims no work it did not finish.
  bool Save();

  bool AllFiles() const { return allFiles_; }

 private:
  std::string path_;
  bool allFiles_;
  std::unique_ptr<TkvIniFile> document_;
};

// The state file's key for a report file: its name, except that the few
// characters an INI line cannot carry in a key are written as "%" and two
// hex digits.
std::string StateFileKey(const std::string& name);

// Whether report file `name` changed since the last run (always, under
// ALLFILES); a change is recorded in the state file at once.
bool CheckFileDate(TStateFile& state, const TInputScan& scan, const std::string& name);
