/*
 * Finds which report files in the input folder are new, changed or gone since an earlier run.
 * ScanInputFolder lists the folder into a TInputScan of names, date texts, sizes and name
 * problems. TStateFile loads the FILE_DATE_TIME section of the state file into an ordered entry
 * list with a name-to-position index; Record and Forget change it and mark it modified, and Save
 * rewrites the file only then. StateFileKey escapes each name into a key and StateFileName
 * restores it. AnyReportChanged decides whether a run has anything to do, and CheckFileDate
 * decides per report and records the new date.
 */
#include "convert/ChangeDetection.h"

#include <cstdio>

#include "platform/Clock.h"
#include "storage/CaseFold.h"
#include "storage/Errors.h"
#include "storage/kvFileUtils.h"
#include "storage/kvIniFile.h"
#include "storage/kvStrUtils.h"

namespace {

// One key per report name, holding that report's date text.
const char* const kFileDateSection = "FILE_DATE_TIME";

// A small letter that a capital folds to. Keys are compared with letter case
// folded, so one of each pair must be written as an escape; computer names
// are mostly capitals, which thus stay readable.
bool IsSmallLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || c >= 0xE0 || c == 0xB8; }

// A hex digit of either case, or -1, which StateFileName uses to keep a "%" as it stands.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void TInputScan::Add(const std::string& name, std::string date, int64_t size) {
  Names.push_back(name);
  Dates.emplace(name, std::move(date));
  Sizes.emplace(name, size);
}

std::string TInputScan::NameProblem(const std::string& name) const {
  const auto found = NameProblems.find(name);
  return found == NameProblems.end() ? std::string() : found->second;
}

TInputScan ScanInputFolder(IDisk& disk, const std::string& folder) {
  TInputScan scan;
  for (const TDirEntry& e : ListFiles(disk, folder)) {
    // A name is entered in NameProblems only when its problem text is not empty.
    scan.Add(e.name, FileTimeText(e.mtimeSec, e.mtimeNsec), e.size);
    if (!e.nameProblem.empty()) scan.NameProblems[e.name] = e.nameProblem;
  }
  return scan;
}

// Each escape is "%" plus two capital hex digits, and "%" itself is escaped, so StateFileName
// undoes it exactly. For example "pc-1" becomes "%70%63-1": the small letters are escaped, while
// "-" and "1" are kept.
std::string StateFileKey(const std::string& name) {
  std::string key;
  key.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool atEdge = i == 0 || i + 1 == name.size();
    // A leading "[" would read back as a section head, a leading ";" as a
    // comment.
    const bool encode = c == '%' || c == '=' || c < 0x20 || (c == ' ' && atEdge) ||
                        ((c == ';' || c == '[') && i == 0) || IsSmallLetter(c);
    if (!encode) {
      key += static_cast<char>(c);
      continue;
    }
    char hex[4];
    // The buffer of four holds the three characters and the terminator; the capital hex digits
    // keep the escape the same under case folding.
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    key += hex;
  }
  return key;
}

std::string StateFileName(const std::string& key) {
  std::string name;
  name.reserve(key.size());
  for (size_t i = 0; i < key.size(); ++i) {
    // "%70%63-1" decodes back to "pc-1"; a "%" without two hex digits after it, as at the end of
    // "50%", is copied as it is.
    if (key[i] == '%' && i + 2 < key.size() && HexValue(key[i + 1]) >= 0 && HexValue(key[i + 2]) >= 0) {
      name += static_cast<char>(HexValue(key[i + 1]) * 16 + HexValue(key[i + 2]));
      i += 2;
      continue;
    }
    name += key[i];
  }
  return name;
}

void TStateFile::Load() {
  entries_.clear();
  index_.clear();
  modified_ = false;
  const TFileStat stat = disk_.Stat(path_);
  // With no state file every scanned report then has no stored date and counts as changed.
  if (stat.kind == TFileKind::Missing) return;
  std::string text;
  // Only a regular file is read; anything else fails with its reason.
  if (!ReadWholeFile(disk_, path_, text))
    throw EInOutError(FormatMessage("Cannot open file %s", path_), FailureCause(disk_, path_));
  const auto doc = TkvIniFile::FromText(text);
  TStringList keys;
  doc->ReadSectionKeys(kFileDateSection, keys);
  for (const std::string& key : keys) {
    const std::string name = StateFileName(key);
    // When two keys decode to the same name, the later one is ignored.
    if (index_.count(name)) continue;  // the first line of a name counts, as for any key
    index_.emplace(name, entries_.size());
    entries_.emplace_back(name, doc->ReadString(kFileDateSection, key, ""));
  }
}

const std::string* TStateFile::Date(const std::string& name) const {
  const auto found = index_.find(name);
  return found == index_.end() ? nullptr : &entries_[found->second].second;
}

// A date equal to the stored one leaves modified_ untouched, so a run that changed nothing writes
// nothing.
void TStateFile::Record(const std::string& name, const std::string& date) {
  const auto found = index_.find(name);
  if (found == index_.end()) {
    index_.emplace(name, entries_.size());
    entries_.emplace_back(name, date);
  } else if (entries_[found->second].second != date) {
    entries_[found->second].second = date;
  } else {
    return;
  }
  modified_ = true;
}

void TStateFile::Forget(const std::string& name) {
  const auto found = index_.find(name);
  if (found == index_.end()) return;
  // The entry stays in place with its name cleared, so the positions held in index_ for the other
  // entries stay correct. Names and Save skip any entry whose name is not in the index.
  entries_[found->second].first.clear();
  index_.erase(found);
  modified_ = true;
}

std::vector<std::string> TStateFile::Names() const {
  std::vector<std::string> names;
  names.reserve(index_.size());
  for (const auto& [name, date] : entries_)
    if (index_.count(name)) names.push_back(name);
  return names;
}

void TStateFile::Save() {
  if (!modified_) return;
  std::string text;
  for (const auto& [name, date] : entries_) {
    if (!index_.count(name)) continue;
    text.append(StateFileKey(name)).append("=").append(date).append("\r\n");
  }
  // With no entries left the file is written empty, without a section head; one entry gives
  // "[FILE_DATE_TIME]", that entry's line, then a blank line.
  if (!text.empty()) text = "[" + std::string(kFileDateSection) + "]\r\n" + text + "\r\n";
  // modified_ is cleared only after a successful write; a failed write throws and the state stays
  // modified.
  if (!WriteFileAtomic(disk_, path_, text, true)) throw EFCreateError(path_, FailureCause(disk_, path_));
  modified_ = false;
}

bool AnyReportChanged(const TStateFile& state, const TInputScan& scan, bool allFiles) {
  // ALLFILES or an input folder with no reports always counts as a change.
  if (allFiles || scan.Empty()) return true;
  for (const auto& [name, date] : scan.Dates) {
    const std::string* stored = state.Date(name);
    if (!stored || *stored != date) return true;
  }
  return !GoneReports(state, scan).empty();
}

std::vector<std::string> GoneReports(const TStateFile& state, const TInputScan& scan) {
  std::vector<std::string> gone;
  for (const std::string& name : state.Names())
    if (!scan.Has(name)) gone.push_back(name);
  return gone;
}

std::string ReportDateText(const TInputScan& scan, const std::string& name) {
  const auto found = scan.Dates.find(name);
  return found == scan.Dates.end() ? std::string() : CopyFrom(found->second, 1);
}

bool CheckFileDate(TStateFile& state, const TInputScan& scan, const std::string& name, bool allFiles) {
  if (allFiles) return true;
  // A name that is not in the scan counts as changed, and the state is left as it is.
  if (!scan.Has(name)) return true;
  const std::string current = ReportDateText(scan, name);
  const std::string* stored = state.Date(name);
  const bool changed = !stored || *stored != current;
  // Recording here changes only memory; the next run sees the new date only after Save.
  if (changed) state.Record(name, current);
  return changed;
}
