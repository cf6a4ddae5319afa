/*
 * Turns the health findings into a flat list, compares it with the list saved after the last
 * successful notification, and, when anything appeared or cleared, passes a JSON document to the
 * configured notify command. ListFindings builds the list and drops duplicates by key.
 * CompareFindings splits it into new and cleared findings. NotifyFindings loads, compares and runs
 * the command, and saves the current list only once the command has succeeded, so after a failed
 * call the next run offers the same changes again. The saved file is a header line followed by one
 * line of six tab-separated escaped fields per finding.
 */
#include "convert/Notify.h"

#include <cstdio>
#include <unordered_set>

#include "convert/Exports.h"
#include "convert/RunRecord.h"
#include "platform/Signals.h"
#include "storage/kvFileUtils.h"

namespace {

// LoadFindings refuses a file whose first line is anything else.
constexpr std::string_view kHeader = "varno_w findings 1";
// Lines of a command's output the log keeps.
constexpr size_t kOutputLinesLogged = 10;

// A report that could not be read this time (a collector's lock) is read
// again by the next run: worth no alert that would clear by itself.
bool Passing(const TSkippedReport& s) { return s.Reason.rfind("could not be read", 0) == 0; }

// Collects findings in the order they are added, keeping only the first finding for each key.
class TFindingList {
 public:
  TFindingList(const std::vector<TComputerFacts>& computers) : computers_(computers) {}

  void Add(const char* kind, size_t computer, std::string subject, std::string details) {
    const TComputerFacts& c = computers_[computer];
    // The computer falls back to the report's file name when the report names none; the page path
    // is made relative to the site with "configs/".
    Add({kind, c.File, c.Name.empty() ? c.File : c.Name, "configs/" + c.Page, std::move(subject), std::move(details)});
  }
  void Add(TFinding f) {
    if (seen_.insert(f.Key()).second) list_.push_back(std::move(f));
  }
  std::vector<TFinding> Take() { return std::move(list_); }

 private:
  const std::vector<TComputerFacts>& computers_;
  std::vector<TFinding> list_;
  std::unordered_set<std::string> seen_;
};

// The reports' file names joined by ", ", for example "a.txt, b.txt".
std::string Names(const std::vector<size_t>& list, const std::vector<TComputerFacts>& computers) {
  std::string out;
  for (size_t i : list) out += (out.empty() ? "" : ", ") + computers[i].File;
  return out;
}

void AppendMember(std::string& out, const char* key, const std::string& windows1251, bool nullWhenEmpty) {
  out += '"';
  out += key;
  out += "\":";
  // Members that name a computer become JSON null when empty, which is how a finding about the
  // whole fleet shows.
  if (nullWhenEmpty && windows1251.empty()) out += "null";
  else AppendJsonString(out, windows1251);
}

void AppendFindings(std::string& out, const char* key, const std::vector<TFinding>& findings) {
  out += ",\n\"";
  out += key;
  out += "\":[";
  for (size_t i = 0; i < findings.size(); ++i) {
    const TFinding& f = findings[i];
    // The members in their order; those that name a computer are null for
    // a finding of the whole fleet.
    const struct {
      const char* Key;
      const std::string& Value;
      bool NullWhenEmpty;
    } members[] = {{"kind", f.Kind, false},      {"computer", f.Computer, true}, {"report", f.Report, true},
                   {"page", f.Page, true},       {"subject", f.Subject, false},  {"details", f.Details, false}};
    // The first object is preceded by a newline alone, each later one by a comma and a newline.
    out += i ? ",\n{" : "\n{";
    for (const auto& m : members) {
      // Comparing the address with the array's start tells the first member, which takes no comma.
      if (&m != members) out += ',';
      AppendMember(out, m.Key, m.Value, m.NullWhenEmpty);
    }
    out += '}';
  }
  out += "]";
}

// The first lines of what the command printed, each as a log line.
void LogOutput(const std::string& output, std::vector<std::string>& log) {
  size_t from = 0, lines = 0;
  // Stops after kOutputLinesLogged lines and drops a trailing '\r'. Output ending in '\n' adds no
  // empty last line: "a\r\nb\n" logs "a" and "b".
  while (from < output.size() && lines < kOutputLinesLogged) {
    size_t end = output.find('\n', from);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    log.push_back("Notify command said: " + line);
    ++lines;
    from = end + 1;
  }
}

std::string FirstLine(const std::string& text) {
  const size_t end = text.find_first_of("\r\n");
  // Without a line break, npos makes this the whole text.
  return text.substr(0, end);
}

}  // namespace

// The kinds are added in a fixed order (skipped, stale, smart, drive, shared MAC, shared name,
// licence, required, forbidden), and the list keeps that order.
std::vector<TFinding> ListFindings(const THealthFindings& h, const std::vector<TComputerFacts>& computers) {
  TFindingList list(computers);
  for (const TSkippedReport& s : h.Skipped)
    if (!Passing(s)) list.Add({"skipped", s.Name, s.Name, "", "", s.Reason});
  for (const auto& s : h.Stale)
    list.Add("stale", s.Computer, "",
             "no report for " + std::to_string(s.Days) + " days (record date " + computers[s.Computer].RecordDate + ")");
  for (const auto& s : h.Smart) {
    const TSmartFinding& f = s.Finding;
    list.Add("smart", s.Computer, "HDD" + std::to_string(f.Disk) + " attribute " + std::to_string(f.Attribute),
             f.Name + ": raw " + f.Raw + " (" + f.DiskInfo + ")");
  }
  // The subject is the drive text up to its first space, or the whole text when it has none.
  for (const auto& d : h.LowDrives) list.Add("drive", d.Computer, d.Drive.substr(0, d.Drive.find(' ')), d.Drive);
  // Each computer that shares the MAC gets its own finding, with the same list of reports in its
  // details.
  for (const auto& s : h.SharedMacs)
    for (size_t c : s.Computers)
      list.Add("sharedMac", c, s.Value, "MAC address " + s.Value + " in the reports " + Names(s.Computers, computers));
  for (const auto& s : h.SharedNames)
    for (size_t c : s.Computers)
      list.Add("sharedName", c, s.Value, "name " + s.Value + " in the reports " + Names(s.Computers, computers));
  for (const TLicenseUse& use : h.Licenses)
    if (use.Over())
      list.Add({"licence", "", "", "", use.License.Pattern,
                std::to_string(use.Installed()) + " installed, " + std::to_string(use.License.Seats) + " owned"});
  for (const TWatchFinding& f : h.Watch.Missing)
    for (const std::string& pattern : f.Patterns)
      list.Add("required", f.Computer, pattern, "no title matches " + pattern);
  for (const TWatchFinding& f : h.Watch.Forbidden)
    for (size_t i = 0; i < f.Patterns.size(); ++i) list.Add("forbidden", f.Computer, f.Patterns[i], f.Titles[i]);
  return list.Take();
}

TFindingChanges CompareFindings(const std::vector<TFinding>& before, const std::vector<TFinding>& now) {
  TFindingChanges changes;
  // Each key made once; the sets look them up in place.
  std::vector<std::string> beforeKeys, nowKeys;
  for (const TFinding& f : before) beforeKeys.push_back(f.Key());
  for (const TFinding& f : now) nowKeys.push_back(f.Key());
  // The views point into beforeKeys and nowKeys, which outlive both sets. New findings keep now's
  // order, and cleared ones keep before's.
  const std::unordered_set<std::string_view> had(beforeKeys.begin(), beforeKeys.end());
  const std::unordered_set<std::string_view> has(nowKeys.begin(), nowKeys.end());
  for (size_t i = 0; i < now.size(); ++i)
    if (!had.count(nowKeys[i])) changes.New.push_back(now[i]);
  for (size_t i = 0; i < before.size(); ++i)
    if (!has.count(beforeKeys[i])) changes.Cleared.push_back(before[i]);
  return changes;
}

bool LoadFindings(IDisk& disk, const std::string& path, std::vector<TFinding>& findings) {
  findings.clear();
  // With no file yet, the result is an empty list, so every current finding counts as new.
  if (disk.Stat(path).kind == TFileKind::Missing) return true;
  std::string text;
  if (!ReadWholeFile(disk, path, text)) return false;
  size_t from = 0;
  bool header = true;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    // A last line without '\n' makes the whole file unreadable.
    if (end == std::string::npos) return false;  // cut short
    const std::string_view line(text.data() + from, end - from);
    from = end + 1;
    if (header) {
      if (line != kHeader) return false;
      header = false;
      continue;
    }
    const std::vector<std::string_view> fields = SplitRecordLine(line);
    if (fields.size() != 6) return false;
    TFinding f;
    // This field order must match SaveFindings.
    std::string* into[] = {&f.Kind, &f.Report, &f.Computer, &f.Page, &f.Subject, &f.Details};
    for (size_t i = 0; i < fields.size(); ++i)
      if (!UnescapedRecordField(fields[i], *into[i])) return false;
    findings.push_back(std::move(f));
  }
  // An empty file never reaches its header, so it counts as unreadable.
  if (header) findings.clear();
  return !header;
}

bool SaveFindings(IDisk& disk, const std::string& path, const std::vector<TFinding>& findings) {
  std::string text = std::string(kHeader) + "\n";
  for (const TFinding& f : findings) {
    for (const std::string* field : {&f.Kind, &f.Report, &f.Computer, &f.Page, &f.Subject}) {
      text += EscapedRecordField(*field);
      text += '\t';
    }
    text += EscapedRecordField(f.Details);
    text += '\n';
  }
  return WriteFileAtomic(disk, path, text);
}

std::string NotifyDocument(const TFindingChanges& changes, size_t findings, const TLocalTime& made,
                           const std::string& site) {
  char when[32];
  std::snprintf(when, sizeof when, "%04d-%02d-%02dT%02d:%02d:%02d", made.year, made.month, made.day, made.hour,
                made.minute, made.second);
  std::string out = "{\"made\":\"" + std::string(when) + "\",\n";
  // The caller passes the WWW folder here as the site.
  AppendMember(out, "site", site, false);
  // The count of every current finding, not only of the changes.
  out += ",\n\"findings\":" + std::to_string(findings);
  AppendFindings(out, "new", changes.New);
  AppendFindings(out, "cleared", changes.Cleared);
  return out + "}\n";
}

TNotifyResult NotifyFindings(const TNotifyRequest& r, const std::vector<TFinding>& findings) {
  TNotifyResult result;
  std::vector<TFinding> before;
  if (!LoadFindings(r.Disk, r.FindingsPath, before)) {
    result.Log.push_back("Notify: " + r.FindingsPath + " cannot be read as findings; every finding counts as new");
    // LoadFindings may have pushed some records before failing, so the partial list is thrown
    // away.
    before.clear();
  }
  const TFindingChanges changes = CompareFindings(before, findings);
  // When nothing changed, no command runs and the saved file stays as it was.
  if (changes.Empty()) {
    result.Log.push_back("Notify: no finding appeared or cleared since the last notification");
    return result;
  }
  const std::string document = NotifyDocument(changes, findings.size(), r.Now, r.Settings.WwwDir);
  // A timeout of zero or less in the settings means 60 seconds.
  const int timeout = r.Settings.NotifyTimeoutSec > 0 ? r.Settings.NotifyTimeoutSec : 60;
  result.Called = true;
  const TCommandOutcome outcome =
      r.Commands.Run(r.Settings.NotifyCommand, document, timeout, [] { return StopSignal() != 0; });
  char took[32];
  // For example, 1500 ms prints as "1.5 s".
  std::snprintf(took, sizeof took, "%.1f s", static_cast<double>(outcome.Milliseconds) / 1000);
  result.Log.push_back("Notify: " + std::to_string(changes.New.size()) + " new and " +
                       std::to_string(changes.Cleared.size()) + " cleared findings; the command: " +
                       outcome.Describe(timeout) + ", after " + took);
  LogOutput(outcome.Output, result.Log);
  // On failure the findings are not saved, so the next comparison is made against the older list
  // again.
  if (!outcome.Succeeded()) {
    const std::string said = FirstLine(outcome.Output);
    result.Warning = "the notify command failed (" + outcome.Describe(timeout) + ")" +
                     (said.empty() ? "" : ": " + said) + "; the next run offers its findings again";
    return result;
  }
  // A failed save is only a warning: the command was already called, and the next run compares
  // against the old file and offers these changes again.
  if (!SaveFindings(r.Disk, r.FindingsPath, findings))
    result.Warning = "the findings cannot be saved to " + r.FindingsPath + ": " + FailureCause(r.Disk, r.FindingsPath) +
                     "; the next run offers them again";
  return result;
}
