#include "convert/History.h"

#include <algorithm>
#include <map>

#include "convert/SortPages.h"
#include "page/PageBuilder.h"
#include "page/ReportLines.h"
#include "platform/Platform.h"
#include "storage/kvFileUtils.h"
#include "storage/kvStrUtils.h"
#include "template/Primitives.h"

namespace {

constexpr long long kSnapshotFormat = 2;
constexpr int kDisks = 4;

// The scalar facts, each with the kind of event its change makes.
struct TScalar {
  const char* Kind;
  std::string TSnapshot::*Field;
};
constexpr TScalar kScalars[] = {
    {"name", &TSnapshot::Name},      {"user", &TSnapshot::User},   {"ip", &TSnapshot::IP},
    {"mac", &TSnapshot::MAC},        {"os", &TSnapshot::OS},       {"processor", &TSnapshot::Processor},
    {"memory", &TSnapshot::Memory},  {"board", &TSnapshot::Board}, {"bios", &TSnapshot::BIOS},
};

struct TKindText {
  const char* Kind;
  const char* Text;
};
constexpr TKindText kKindTexts[] = {
    {"name", "Computer name"},       {"user", "User"},
    {"ip", "IP address"},            {"mac", "MAC address"},
    {"os", "Operating system"},      {"processor", "Processor"},
    {"memory", "Memory, MB"},        {"board", "Motherboard"},
    {"bios", "BIOS"},                {"software+", "Software added"},
    {"software-", "Software removed"}, {"disk+", "Disk added"},
    {"disk-", "Disk removed"},       {"disk~", "Disk size changed"},
    {"smart", "S.M.A.R.T. raw value grew"}, {"more", "More changes"},
};

// A disk's description "MODEL  80 Gb  S/N X" as its key (without the size)
// and its size ("80 Gb"), so that a disk whose size is reported anew is the
// same disk.
std::pair<std::string, std::string> DiskKeyAndSize(const std::string& info) {
  std::vector<std::string> words;
  for (size_t p = 0; p < info.size();) {
    while (p < info.size() && info[p] == ' ') ++p;
    const size_t start = p;
    while (p < info.size() && info[p] != ' ') ++p;
    if (p > start) words.push_back(info.substr(start, p - start));
  }
  std::string key, size;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string unit = i + 1 < words.size() ? LowerCaseAscii(words[i + 1]) : "";
    const bool number = !words[i].empty() && words[i].find_first_not_of("0123456789.,") == std::string::npos;
    if (size.empty() && number && (unit == "gb" || unit == "mb" || unit == "tb")) {
      size = words[i] + " " + words[i + 1];
      ++i;
      continue;
    }
    key += (key.empty() ? "" : " ") + words[i];
  }
  return {key, size};
}

// The raw value of a S.M.A.R.T. record "<V>.. <W>.. <T>.. <R>N", or "".
std::string RawValue(const std::string& record) {
  const size_t at = record.find("<R>");
  if (at == std::string::npos) return "";
  size_t p = at + 3;
  while (p < record.size() && record[p] == ' ') ++p;
  const size_t start = p;
  while (p < record.size() && record[p] >= '0' && record[p] <= '9') ++p;
  return record.substr(start, p - start);
}

// Compares two decimal numbers given as digit strings.
bool Grew(const std::string& before, const std::string& after) {
  const std::string a = before.substr(std::min(before.find_first_not_of('0'), before.size()));
  const std::string b = after.substr(std::min(after.find_first_not_of('0'), after.size()));
  return a.size() != b.size() ? b.size() > a.size() : b > a;
}

void ReadDisks(const TRunInputs& in, TkvIniFile& report, TSnapshot& s) {
  const std::string& section = in.Sections.Smart.Section;
  for (int disk = 0; disk < kDisks; ++disk) {
    const std::string prefix = "HDD" + std::to_string(disk) + "_";
    const std::string info = Trim(report.ReadString(section, prefix + "Info", ""));
    if (info.size() < 2) continue;
    const auto [key, size] = DiskKeyAndSize(info);
    s.Disks.push_back(key + "\t" + size);
    for (int attribute : in.WatchedAttributes) {
      const std::string raw = RawValue(report.ReadString(section, prefix + std::to_string(attribute), ""));
      if (!raw.empty()) s.Smart.push_back(key + "\t" + std::to_string(attribute) + "\t" + raw);
    }
  }
  if (!s.Disks.empty()) return;
  // Without S.M.A.R.T. values the devices name the disks, without sizes.
  for (const std::string& device : report.ReadNumberedValues("Current_Config", "Device_", 100))
    if (StartsWith(UpperCaseAscii(device.substr(0, 4)), "HDD ")) s.Disks.push_back(Trim(device.substr(4)) + "\t");
}

std::string Encode(const TSnapshot& s) {
  TRecordWriter out;
  out.Number(kSnapshotFormat);
  out.Text(s.RecordDate);
  for (const TScalar& f : kScalars) out.Text(s.*f.Field);
  out.Texts(s.Disks);
  out.Number(static_cast<long long>(s.Software.size()));
  for (long long code : s.Software) out.Number(code);
  out.Texts(s.Smart);
  return out.Bytes();
}

bool Decode(std::string_view bytes, TSnapshot& s, const TTextCodes& codes) {
  TRecordReader in(bytes);
  long long format = 0;
  if (!in.Number(format) || format != kSnapshotFormat || !in.Text(s.RecordDate)) return false;
  for (const TScalar& f : kScalars)
    if (!in.Text(s.*f.Field)) return false;
  long long count = 0;
  if (!in.Texts(s.Disks) || !in.Number(count) || count < 0) return false;
  s.Software.resize(static_cast<size_t>(std::min<long long>(count, static_cast<long long>(bytes.size()))));
  for (long long& code : s.Software)
    if (!in.Number(code) || !codes.Text(code)) return false;
  return static_cast<long long>(s.Software.size()) == count && in.Texts(s.Smart) && in.AtEnd();
}

// The titles of codes in the order of their bytes.
std::vector<std::string> TitlesInOrder(const std::vector<long long>& titleCodes, const TTextCodes& codes) {
  std::vector<std::string> titles;
  for (long long code : titleCodes) titles.push_back(*codes.Text(code));
  std::sort(titles.begin(), titles.end());
  return titles;
}

std::map<std::string, std::string> SplitPairs(const std::vector<std::string>& entries) {
  std::map<std::string, std::string> pairs;
  for (const std::string& e : entries) {
    const size_t tab = e.rfind('\t');
    pairs.emplace(e.substr(0, tab), tab == std::string::npos ? "" : e.substr(tab + 1));
  }
  return pairs;
}

std::string Shown(const std::string& value) { return value.empty() ? "&nbsp;" : EscapeRaw(value); }

// The roles of the lines of sh_changes_l.txt.
enum TChangeLine { clGroupStart, clGroupRow, clGroupEnd, clNone, clBlockStart, clBlockRow, clBlockEnd, kChangeLines };

std::string EventLine(const std::string& line, const THistoryEvent& e, int days) {
  std::string subject = e.Subject;
  std::replace(subject.begin(), subject.end(), '\t', ' ');
  return ReplaceTags(line, {{"{<Kind>}", EscapeRaw(EventKindText(e.Kind))},
                     {"{<Subject>}", Shown(subject)},
                     {"{<Old>}", Shown(e.OldValue)},
                     {"{<New>}", Shown(e.NewValue)},
                     {"{<OldDate>}", Shown(e.OldDate)},
                     {"{<NewDate>}", Shown(e.NewDate)},
                     {"{<Days>}", std::to_string(days)}});
}

std::string ComputerLine(const std::string& line, const std::string& computer, size_t count, int days) {
  return ReplaceTags(line, {{"{<Computer>}", EscapeRaw(computer)},
                     {"{<Page>}", UrlPathSegment(ComputerPageBase(computer)) + ".htm"},
                     {"{<Count>}", std::to_string(count)},
                     {"{<Days>}", std::to_string(days)}});
}

}  // namespace

TSnapshot TakeSnapshot(const TRunInputs& in, TkvIniFile& report) {
  TSnapshot s;
  s.RecordDate = report.ReadString("Info", "Record_Date", "");
  s.Name = report.ReadString("Info", "Computer_Name", "");
  s.User = report.ReadString("Info", "Current_User_Name", "");
  s.IP = report.ReadString("Info", "IP_Addr", "");
  s.MAC = report.ReadString("Info", "MAC_Addr", "");
  for (int i = 1; i <= 5; ++i) {
    const std::string mac = report.ReadString("Info", "MAC_Addr" + std::to_string(i), "");
    if (mac.empty()) break;
    s.MAC += " " + mac;
  }
  s.OS = report.ReadString("Info", "System", "");
  s.Processor = report.ReadString("Computer", "CPU", "");
  s.Memory = report.ReadString("Computer", "Memory_in_Mb", "");
  s.BIOS = report.ReadString("Computer", "BIOS", "");
  s.Board = Trim(report.ReadString("Hardware", "Board Product", "") + " " + in.Board->Motherboard(s.BIOS));
  ReadDisks(in, report, s);
  s.SoftwareTitles = report.ReadNumberedValues("Windows_Soft", "Win_Soft_", 10000);
  return s;
}

// The report's titles are, in their order, mostly the titles of its stored
// lines, whose numbers the run already knows; only the others are looked up.
std::string EncodeSnapshot(TSnapshot& s, TTextCodes& codes, const TReportLines& lines) {
  const bool runNumbers = lines.SoftTitleIds.size() == lines.SoftTitles.size();
  s.Software.clear();
  size_t next = 0;
  for (const std::string& title : s.SoftwareTitles) {
    if (runNumbers && next < lines.SoftTitles.size() && lines.SoftTitles[next] == title) {
      s.Software.push_back(codes.CodeOfRunTitle(lines.SoftTitleIds[next++], title));
      continue;
    }
    s.Software.push_back(codes.Code(title));
  }
  std::sort(s.Software.begin(), s.Software.end());
  s.Software.erase(std::unique(s.Software.begin(), s.Software.end()), s.Software.end());
  return Encode(s);
}

std::vector<THistoryEvent> CompareSnapshots(const std::string& name, std::string_view before, const TSnapshot& b,
                                            const TTextCodes& codes) {
  TSnapshot a;
  std::vector<THistoryEvent> events;
  if (before.empty() || !Decode(before, a, codes)) return events;
  const auto add = [&](const char* kind, const std::string& subject, const std::string& oldValue,
                       const std::string& newValue) {
    events.push_back({name, a.RecordDate, b.RecordDate, kind, subject, oldValue, newValue, 0});
  };
  for (const TScalar& f : kScalars)
    if (a.*f.Field != b.*f.Field) add(f.Kind, "", a.*f.Field, b.*f.Field);

  const std::map<std::string, std::string> disksBefore = SplitPairs(a.Disks), disksAfter = SplitPairs(b.Disks);
  for (const auto& [disk, size] : disksBefore) {
    const auto now = disksAfter.find(disk);
    if (now == disksAfter.end()) add("disk-", disk, size, "");
    else if (now->second != size) add("disk~", disk, size, now->second);
  }
  for (const auto& [disk, size] : disksAfter)
    if (!disksBefore.count(disk)) add("disk+", disk, "", size);

  const std::map<std::string, std::string> smartBefore = SplitPairs(a.Smart);
  for (const auto& [attribute, raw] : SplitPairs(b.Smart)) {
    const auto was = smartBefore.find(attribute);
    if (was != smartBefore.end() && Grew(was->second, raw)) add("smart", attribute, was->second, raw);
  }

  // Titles in the order of their bytes, each once.
  const std::vector<std::string> titlesBefore = TitlesInOrder(a.Software, codes);
  std::vector<std::string> titlesAfter = b.SoftwareTitles;
  std::sort(titlesAfter.begin(), titlesAfter.end());
  titlesAfter.erase(std::unique(titlesAfter.begin(), titlesAfter.end()), titlesAfter.end());
  std::vector<std::string> removed, added;
  std::set_difference(titlesBefore.begin(), titlesBefore.end(), titlesAfter.begin(), titlesAfter.end(),
                      std::back_inserter(removed));
  std::set_difference(titlesAfter.begin(), titlesAfter.end(), titlesBefore.begin(), titlesBefore.end(),
                      std::back_inserter(added));
  for (const std::string& title : removed) add("software-", "", title, "");
  for (const std::string& title : added) add("software+", "", "", title);
  return events;
}

std::string EventKindText(const std::string& kind) {
  for (const TKindText& k : kKindTexts)
    if (kind == k.Kind) return k.Text;
  return kind;
}

namespace {

// Every event of the days, shown or not.
size_t TotalOf(const std::vector<THistoryEvent>& shown, const std::map<std::string, size_t>& totals) {
  size_t total = 0;
  for (const auto& [computer, count] : totals) total += count;
  return std::max(total, shown.size());
}

}  // namespace

TChangeTemplates LoadChangeTemplates(IDisk& disk, const std::string& pageTemplate) {
  TChangeTemplates t;
  const std::string lineTemplate = ChangeFileExt(pageTemplate, "_l.txt");
  if (pageTemplate.empty() || !FileExists(disk, pageTemplate) || !FileExists(disk, lineTemplate)) return t;
  t.Page.LoadFromFile(disk, pageTemplate);
  t.Lines.LoadFromFile(disk, lineTemplate);
  t.Loaded = t.Lines.Count() >= kChangeLines;
  return t;
}

THistoryEvent MoreEvent(const std::string& computer, size_t more) {
  THistoryEvent e;
  e.Computer = computer;
  e.Kind = "more";
  e.NewValue = std::to_string(more) + (more == 1 ? " more change" : " more changes");
  return e;
}

void CapEvents(std::vector<THistoryEvent>& events, size_t cap) {
  if (cap == 0 || events.size() <= cap) return;
  const size_t more = events.size() - (cap - 1);
  THistoryEvent summary = MoreEvent(events.front().Computer, more);
  summary.OldDate = events.front().OldDate;
  summary.NewDate = events.front().NewDate;
  summary.Seen = events.front().Seen;
  events.resize(cap - 1);
  events.push_back(std::move(summary));
}

TStringList ComputerChangeLines(const TChangeTemplates& templates, const std::vector<THistoryEvent>& events,
                                int days, size_t total) {
  TStringList lines;
  if (!templates.Loaded || events.empty()) return lines;
  const std::string& computer = events.front().Computer;
  total = std::max(total, events.size());
  lines.Add(ComputerLine(templates.Lines[clBlockStart], computer, total, days));
  for (const THistoryEvent& e : events) lines.Add(EventLine(templates.Lines[clBlockRow], e, days));
  if (total > events.size())
    lines.Add(EventLine(templates.Lines[clBlockRow], MoreEvent(computer, total - events.size()), days));
  lines.Add(ComputerLine(templates.Lines[clBlockEnd], computer, total, days));
  return lines;
}

void WriteChangesPage(TListPagesRun& run, const TChangeTemplates& templates, const std::vector<THistoryEvent>& events,
                      int days, const std::map<std::string, size_t>& totals) {
  run.ProcName = "Changes";
  // Computers in the order of their newest event; each one's events stay
  // newest first.
  std::vector<std::string> order;
  std::map<std::string, std::vector<const THistoryEvent*>> byComputer;
  for (const THistoryEvent& e : events) {
    auto& list = byComputer[e.Computer];
    if (list.empty()) order.push_back(e.Computer);
    list.push_back(&e);
  }
  const TStringList& lines = templates.Lines;
  TAtomicFileWriter out = OpenListPage(run, "changes.htm");
  for (const std::string& t : templates.Page) {
    if (t.find("{<ChangesData>}") == std::string::npos) {
      out.Append(TkvSign(run.Clock, ReplaceTags(t, {{"{<Days>}", std::to_string(days)},
                                  {"{<Count>}", std::to_string(TotalOf(events, totals))},
                                  {"{<Computers>}", std::to_string(order.size())}}),
                         run.Credit));
      continue;
    }
    if (order.empty()) out.Append(ReplaceTags(lines[clNone], {{"{<Days>}", std::to_string(days)}}));
    for (const std::string& computer : order) {
      const auto& list = byComputer[computer];
      const auto total = totals.find(computer);
      const size_t count = std::max(list.size(), total == totals.end() ? 0 : total->second);
      out.Append(ComputerLine(lines[clGroupStart], computer, count, days));
      for (const THistoryEvent* e : list) out.Append(EventLine(lines[clGroupRow], *e, days));
      if (count > list.size()) out.Append(EventLine(lines[clGroupRow], MoreEvent(computer, count - list.size()), days));
      out.Append(ComputerLine(lines[clGroupEnd], computer, count, days));
    }
  }
  CommitListPage(run, out);
}
