#pragma once
// Change detection: the state file beside the program records the last-write
// time of every report file the run has seen; a report whose time differs is
// converted again, and a recorded report whose file is gone is removed.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Disk.h"

// The report files of the input folder, in the order the run takes them,
// with their current date texts.
struct TInputScan {
  std::vector<std::string> Names;  // ascending byte order
  std::unordered_map<std::string, std::string> Dates;  // exact name -> date text
  std::unordered_map<std::string, int64_t> Sizes;      // exact name -> bytes
  std::unordered_map<std::string, std::string> NameProblems;  // name -> why it cannot be opened

  void Add(const std::string& name, std::string date, int64_t size = -1);
  // Why the system cannot open the file under name (TDirEntry::nameProblem).
  std::string NameProblem(const std::string& name) const;
  bool Empty() const { return Names.empty(); }
  bool Has(const std::string& name) const { return Dates.count(name) != 0; }
};

// The report files of folder (regular files whose names do not begin with
// "."), with their last-write times as the state file records them.
TInputScan ScanInputFolder(IDisk& disk, const std::string& folder);

// The dates the state file records, by exact report name. The file is read
// and replaced whole, without share locks (no reader can block a run with
// one): the run's own lock keeps two runs apart.
class TStateFile {
 public:
  TStateFile(IDisk& disk, std::string path) : path_(std::move(path)), disk_(disk) {}

  // Reads the file; a missing one records nothing. Throws EInOutError
  // ("Cannot open file ...") when something is there that cannot be read.
  void Load();
  // The recorded date of a report, or nullptr.
  const std::string* Date(const std::string& name) const;
  void Record(const std::string& name, const std::string& date);
  void Forget(const std::string& name);
  // Every recorded name, in the file's order.
  std::vector<std::string> Names() const;
  bool Modified() const { return modified_; }
  // Replaces the file when anything changed (synced to disk). Throws
  // EFCreateError ("Cannot create file ...") when it cannot be written.
  void Save();

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  IDisk& disk_;
  std::vector<std::pair<std::string, std::string>> entries_;  // name, date; an empty name: forgotten
  std::unordered_map<std::string, size_t> index_;             // name -> entries_ index
  bool modified_ = false;
};

// The state file's key for a report file: its name, except that what an INI
// key cannot carry or would merge is written as "%" and two hex digits: "=",
// a leading ";" or "[", blanks at either end, control characters, "%" itself, and
// small letters (keys ignore letter case, report names do not).
std::string StateFileKey(const std::string& name);
// The report name of a key, written now or by an earlier version.
std::string StateFileName(const std::string& key);

// Whether any report changed since the last run: a date that differs, a
// report not recorded, or a recorded report that is gone.
bool AnyReportChanged(const TStateFile& state, const TInputScan& scan, bool allFiles);
// The recorded reports whose files are no longer in the input folder.
std::vector<std::string> GoneReports(const TStateFile& state, const TInputScan& scan);

// The date text of report file `name` as the state file records it; "" for
// a file the scan does not have.
std::string ReportDateText(const TInputScan& scan, const std::string& name);

// Whether report file `name` changed since the last run (always, under
// ALLFILES, which records nothing); a change is recorded at once.
bool CheckFileDate(TStateFile& state, const TInputScan& scan, const std::string& name, bool allFiles);
