/*
 * Records a computer's facts as a compact binary snapshot, compares a stored snapshot with a fresh
 * one to produce change events, and writes those events to changes.htm. TakeSnapshot copies a
 * report's facts, and EncodeSnapshot turns the software titles into sorted, deduplicated codes
 * through TTextCodes before writing the record. CompareSnapshots decodes the older record with the
 * same codes and emits one event per changed scalar, disk, grown S.M.A.R.T. raw value and added or
 * removed title. Disks are matched by DiskIdentity keys, so a disk whose size or firmware changed
 * stays the same disk. CapEvents, ComputerChangeLines and WriteChangesPage turn event lists into
 * page lines, using the two templates LoadChangeTemplates reads.
 */
#include "convert/History.h"

#include <algorithm>
#include <map>

#include "convert/SiteIndex.h"
#include "convert/SortPages.h"
#include "page/PageBuilder.h"
#include "page/ReportLines.h"
#include "platform/Platform.h"
#include "storage/CaseFold.h"
#include "storage/kvFileUtils.h"
#include "storage/kvStrUtils.h"
#include "template/Primitives.h"

namespace {

// Snapshots of format 2 kept a disk as its description without the size,
// and the titles and addresses untrimmed; they are still read.
constexpr long long kSnapshotFormat = 3;
// Decode accepts both formats, and only records of this older format go through Upgrade after they
// are read.
constexpr long long kOldSnapshotFormat = 2;

// The scalar facts, each with the kind of event its change makes.
struct TScalar {
  const char* Kind;
  // A member pointer lets Encode, Decode, Upgrade and CompareSnapshots walk the same fields with
  // one loop.
  std::string TSnapshot::*Field;
};
// The order here is the field order inside every encoded record, so reordering or inserting
// entries makes stored snapshots unreadable.
constexpr TScalar kScalars[] = {
    {"name", &TSnapshot::Name},      {"user", &TSnapshot::User},   {"ip", &TSnapshot::IP},
    {"mac", &TSnapshot::MAC},        {"os", &TSnapshot::OS},       {"processor", &TSnapshot::Processor},
    {"memory", &TSnapshot::Memory},  {"board", &TSnapshot::Board}, {"bios", &TSnapshot::BIOS},
};

struct TKindText {
  const char* Kind;
  const char* Text;
};
// EventKindText looks kinds up here; a kind missing from the table is shown as its own text.
constexpr TKindText kKindTexts[] = {
    {"name", "Computer name"},       {"user", "User"},
    {"ip", "IP address"},            {"mac", "MAC address"},
    {"os", "Operating system"},      {"processor", "Processor"},
    {"memory", "Memory, MB"},        {"board", "Motherboard"},
    {"bios", "BIOS"},                {"software+", "Software added"},
    {"software-", "Software removed"}, {"disk+", "Disk added"},
    {"disk-", "Disk removed"},       {"disk~", "Disk size changed"},
    {"diskfw", "Disk firmware changed"}, {"smart", "S.M.A.R.T. raw value grew"},
    {"new", "New computer"},         {"gone", "Report gone"},
    {"more", "More changes"},
};

// Compares two decimal numbers given as digit strings.
bool Grew(const std::string& before, const std::string& after) {
  // Leading zeros are dropped; std::min turns npos into size(), so "000" becomes empty rather than
  // throwing. Example: "0042" against "100" gives "42" and "100"; the longer one is larger, so the
  // value grew. At equal length, comparing the strings matches numeric order for plain digits.
  const std::string a = before.substr(std::min(before.find_first_not_of('0'), before.size()));
  const std::string b = after.substr(std::min(after.find_first_not_of('0'), after.size()));
  return a.size() != b.size() ? b.size() > a.size() : b > a;
}

std::string Encode(const TSnapshot& s) {
  // Layout: format, record date, the scalars in kScalars order, the disk texts, the software count
  // followed by each code, then the S.M.A.R.T. entries; Decode reads exactly this sequence.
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

// The words of a text joined by one blank.
std::string Words(const std::string& text) {
  std::string joined;
  // An empty or blank text gives an empty string.
  for (const std::string& w : SplitAddresses(text)) joined += (joined.empty() ? "" : " ") + w;
  return joined;
}

// A snapshot of format 2 in the terms of format 3: its disk keys (the
// description without the size) and "key<TAB>size" entries read as
// descriptions, its addresses and texts as they are read now.
void Upgrade(TSnapshot& s) {
  // A format-2 disk entry "key<TAB>size" becomes "key size", which DiskIdentity splits again into
  // the model and the size.
  for (std::string& disk : s.Disks) std::replace(disk.begin(), disk.end(), '\t', ' ');
  // Trimming and rejoining addresses with single blanks makes old records read like those
  // TakeSnapshot builds now, so spacing alone does not report a change.
  for (const TScalar& f : kScalars) s.*f.Field = Trim(s.*f.Field);
  s.IP = Words(s.IP);
  s.MAC = Words(s.MAC);
}

bool Decode(std::string_view bytes, TSnapshot& s, const TTextCodes& codes) {
  TRecordReader in(bytes);
  long long format = 0;
  // Any format other than 2 or 3 rejects the whole record.
  if (!in.Number(format) || (format != kSnapshotFormat && format != kOldSnapshotFormat) || !in.Text(s.RecordDate))
    return false;
  for (const TScalar& f : kScalars)
    if (!in.Text(s.*f.Field)) return false;
  long long count = 0;
  if (!in.Texts(s.Disks) || !in.Number(count) || count < 0) return false;
  // The resize is bounded by the record's byte length, so a corrupt count cannot request a huge
  // vector; the count check below then rejects a record whose count was cut.
  s.Software.resize(static_cast<size_t>(std::min<long long>(count, static_cast<long long>(bytes.size()))));
  for (long long& code : s.Software)
    if (!in.Number(code) || !codes.Text(code)) return false;
  // Trailing bytes after the S.M.A.R.T. entries also reject the record.
  if (static_cast<long long>(s.Software.size()) != count || !in.Texts(s.Smart) || !in.AtEnd()) return false;
  // The upgrade runs only after the whole record has been read successfully.
  if (format == kOldSnapshotFormat) Upgrade(s);
  return true;
}

// Disks by their identity: its key and the disk's size and firmware.
std::map<std::string, TDiskIdentity> DisksByKey(const std::vector<std::string>& infos) {
  std::map<std::string, TDiskIdentity> disks;
  for (const std::string& info : infos) {
    TDiskIdentity d = DiskIdentity(info);
    // emplace keeps the first disk with a key, so two identical disks without a serial count as
    // one.
    disks.emplace(d.Key, std::move(d));
  }
  return disks;
}

// Watched S.M.A.R.T. values as "disk key<TAB>attribute" -> raw value.
std::map<std::string, std::string> SmartByKey(const std::vector<std::string>& entries) {
  std::map<std::string, std::string> values;
  for (const std::string& e : entries) {
    // Entries with fewer than two tabs are skipped.
    const size_t first = e.find('\t'), last = e.rfind('\t');
    if (first == std::string::npos || first == last) continue;
    // The key is the disk's identity key plus "\tattribute", since the substring starts at the
    // first tab. Example: "WD 500 Gb S/N X\t5\t12" gives key "WD S/N X\t5" and value "12".
    values.emplace(DiskIdentity(e.substr(0, first)).Key + e.substr(first, last - first), e.substr(last + 1));
  }
  return values;
}

// Titles with letter case folded, each with the spelling of titles that
// came first.
std::map<std::string, std::string> TitlesByFold(const std::vector<std::string>& titles) {
  std::map<std::string, std::string> byFold;
  // emplace keeps the first spelling; with the sorted input TitlesOf gives, that is the smallest
  // spelling.
  for (const std::string& t : titles) byFold.emplace(Folded(t), t);
  return byFold;
}

// The titles of codes.
std::vector<std::string> TitlesOf(const std::vector<long long>& titleCodes, const TTextCodes& codes) {
  std::vector<std::string> titles;
  // Safe to dereference only because Decode already checked that every code has a text.
  for (long long code : titleCodes) titles.push_back(*codes.Text(code));
  std::sort(titles.begin(), titles.end());
  return titles;
}

// Empty cells get a non-breaking space so the table cell still renders.
std::string Shown(const std::string& value) { return value.empty() ? "&nbsp;" : EscapeRaw(value); }

// The roles of the lines of sh_changes_l.txt.
enum TChangeLine { clGroupStart, clGroupRow, clGroupEnd, clNone, clBlockStart, clBlockRow, clBlockEnd, kChangeLines };

// Tabs in a subject (S.M.A.R.T. subjects hold one between the disk and the attribute) become
// blanks before the tags are filled.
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

// The page name is the URL-encoded ComputerPageBase with ".htm" added.
std::string PageOf(const std::string& computer) { return UrlPathSegment(ComputerPageBase(computer)) + ".htm"; }

std::string ComputerLine(const std::string& line, const std::string& computer, size_t count, int days) {
  return ReplaceTags(line, {{"{<Computer>}", EscapeRaw(computer)},
                     {"{<Page>}", PageOf(computer)},
                     {"{<Count>}", std::to_string(count)},
                     {"{<Days>}", std::to_string(days)}});
}

// How changes.htm heads a computer's group.
struct TGroupHead {
  // Already escaped, so GroupLine inserts it unchanged.
  std::string Shown;  // escaped
  std::string Page;
  bool Linked = false;
};

// The name a computer of the events goes by: its report's, or for a report
// that is gone the name its events last gave.
std::string LastName(const std::vector<const THistoryEvent*>& events) {
  // The first "gone" event gives the name the report last had; the first "new" or "name" event
  // gives the name it took. With neither, the result is empty.
  for (const THistoryEvent* e : events) {  // newest first
    if (e->Kind == "gone") return e->OldValue;
    if (e->Kind == "new" || e->Kind == "name") return e->NewValue;
  }
  return "";
}

// Each group heading shows the computer's name, followed by its report key in parentheses when
// more than one report shares that name regardless of letter case. Example: keys A and B both
// named Office are shown as "Office (A)" and "Office (B)".
std::map<std::string, TGroupHead> GroupHeads(const TListPagesRun& run, const std::vector<std::string>& order,
                                             const std::map<std::string, std::vector<const THistoryEvent*>>& events) {
  // Reports that share a name: those of the run, and those of the groups
  // whose report is gone.
  std::map<std::string, std::string> present;  // report file -> computer name
  // Counts the run's reports and the gone groups, so a gone report clashing with a present one is
  // also told apart.
  std::map<std::string, int> uses;             // folded name -> reports that have it
  for (const TComputerFacts& c : run.Lists.Computers) {
    // A report without a name goes by its file.
    const std::string& name = c.Name.empty() ? c.File : c.Name;
    present.emplace(c.File, name);
    ++uses[Folded(name)];
  }
  std::map<std::string, std::string> names;
  for (const std::string& computer : order) {
    const auto found = present.find(computer);
    // events.at cannot throw here, because order is built from the keys of the same map.
    std::string name = found != present.end() ? found->second : LastName(events.at(computer));
    if (name.empty()) name = computer;
    // Present reports were counted in the first loop; counting them again would make every name
    // look shared.
    if (found == present.end()) ++uses[Folded(name)];
    names[computer] = name;
  }
  std::map<std::string, TGroupHead> heads;
  for (const std::string& computer : order) {
    const std::string& name = names[computer];
    TGroupHead& h = heads[computer];
    h.Shown = EscapeRaw(name);
    // When the name already is the key, adding the key in parentheses would only repeat it.
    if (uses[Folded(name)] > 1 && name != computer) h.Shown += " (" + EscapeRaw(computer) + ")";
    h.Page = PageOf(computer);
    // A gone report's page went with it.
    h.Linked = FileExists(run.Disk, run.Settings.ConfigsDir + "/" + ComputerPageBase(computer) + ".htm");
  }
  return heads;
}

std::string GroupLine(const std::string& line, const TGroupHead& head, size_t count, int days) {
  // Without an existing page the heading is plain text, not a dead link.
  const std::string link = head.Linked ? "<a href=\"" + head.Page + "\">" + head.Shown + "</a>" : head.Shown;
  return ReplaceTags(line, {{"{<ComputerLink>}", link},
                     {"{<Computer>}", head.Shown},
                     {"{<Page>}", head.Page},
                     {"{<Count>}", std::to_string(count)},
                     {"{<Days>}", std::to_string(days)}});
}

}  // namespace

// The first "S/N x" pair gives the serial and the first "FW x" pair the firmware, both matched
// without regard to case. The first number followed by gb, mb or tb gives the size; all other
// words form the model. Example: "ST500 500 Gb FW CC45 S/N 9VM" gives size "500 Gb", firmware
// "CC45" and key "ST500 S/N 9VM". Size and firmware stay out of the key, so a change to either
// reports disk~ or diskfw rather than a removal and an addition.
TDiskIdentity DiskIdentity(const std::string& info) {
  const std::vector<std::string> words = SplitAddresses(info);
  std::string model;
  TDiskIdentity d;
  std::string serial;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string word = UpperCaseAscii(words[i]);
    const bool hasNext = i + 1 < words.size();
    // A second S/N pair, or one that is the last word, falls through into the model.
    if (hasNext && word == "S/N" && serial.empty()) {
      serial = words[++i];
      continue;
    }
    if (hasNext && word == "FW" && d.Firmware.empty()) {
      d.Firmware = words[++i];
      continue;
    }
    const std::string unit = hasNext ? LowerCaseAscii(words[i + 1]) : "";
    const bool number = words[i].find_first_not_of("0123456789.,") == std::string::npos;
    // Digits with dots or commas count as a number, so "37,2 Gb" is a size too.
    if (d.Size.empty() && number && (unit == "gb" || unit == "mb" || unit == "tb")) {
      d.Size = words[i] + " " + words[i + 1];
      ++i;
      continue;
    }
    model += (model.empty() ? "" : " ") + words[i];
  }
  d.Key = serial.empty() ? model : model + " S/N " + serial;
  return d;
}

// IPs and MACs are joined with single blanks, and each S.M.A.R.T. entry becomes "disk
// info<TAB>attribute<TAB>raw" for SmartByKey. Software codes are filled in later by
// EncodeSnapshot.
TSnapshot TakeSnapshot(const TComputerFacts& f) {
  TSnapshot s;
  s.RecordDate = f.RecordDate;
  s.Name = f.Name;
  s.User = f.User;
  for (const std::string& ip : f.IPs) s.IP += (s.IP.empty() ? "" : " ") + ip;
  for (const TAdapter& a : f.Adapters) s.MAC += (s.MAC.empty() ? "" : " ") + a.MAC;
  s.OS = f.OS;
  s.Processor = f.Processor;
  s.Memory = f.Memory;
  s.Board = f.Board;
  s.BIOS = f.BIOS;
  for (const TDiskFacts& d : f.HardDisks) {
    s.Disks.push_back(d.Info);
    for (const auto& [attribute, raw] : d.WatchedRaw)
      s.Smart.push_back(d.Info + "\t" + std::to_string(attribute) + "\t" + raw);
  }
  s.SoftwareTitles = f.Programs;
  return s;
}


// Overwrites s.Software and may add new codes to codes. The run-number path is taken only when
// every run id's title equals the title at the same position; a single mismatch codes every title
// by its text.
std::string EncodeSnapshot(TSnapshot& s, TTextCodes& codes, const TRunPrograms& run) {
  s.Software.clear();
  // Titles the run knows by number are coded through it, when they are the
  // same texts.
  bool byRunNumber = run.Ids && run.Titles && run.Ids->size() == s.SoftwareTitles.size();
  for (size_t i = 0; byRunNumber && i < s.SoftwareTitles.size(); ++i)
    byRunNumber = run.Titles->Text((*run.Ids)[i]) == s.SoftwareTitles[i];
  for (size_t i = 0; i < s.SoftwareTitles.size(); ++i)
    s.Software.push_back(byRunNumber ? codes.CodeOfRunProgram((*run.Ids)[i], s.SoftwareTitles[i])
                                     : codes.Code(s.SoftwareTitles[i]));
  // Sorting and removing duplicates stores one code per title; order does not matter, because
  // CompareSnapshots compares sorted titles.
  std::sort(s.Software.begin(), s.Software.end());
  s.Software.erase(std::unique(s.Software.begin(), s.Software.end()), s.Software.end());
  return Encode(s);
}

// An empty before means no earlier snapshot: only a "new" event, and only when the database
// already knew reports. Event fields run computer, old date, new date, kind, subject, old value,
// new value and seen.
std::vector<THistoryEvent> CompareSnapshots(const std::string& name, std::string_view before, const TSnapshot& b,
                                            const TTextCodes& codes, bool databaseKnewReports) {
  TSnapshot a;
  std::vector<THistoryEvent> events;
  if (before.empty()) {
    if (databaseKnewReports) events.push_back({name, "", b.RecordDate, "new", "", "", b.Name, 0});
    return events;
  }
  // A record that fails to decode gives no events rather than reporting everything as changed.
  if (!Decode(before, a, codes)) return events;
  const auto add = [&](const char* kind, const std::string& subject, const std::string& oldValue,
                       const std::string& newValue) {
    events.push_back({name, a.RecordDate, b.RecordDate, kind, subject, oldValue, newValue, 0});
  };
  for (const TScalar& f : kScalars)
    if (a.*f.Field != b.*f.Field) add(f.Kind, "", a.*f.Field, b.*f.Field);

  const std::map<std::string, TDiskIdentity> disksBefore = DisksByKey(a.Disks), disksAfter = DisksByKey(b.Disks);
  for (const auto& [key, disk] : disksBefore) {
    const auto now = disksAfter.find(key);
    if (now == disksAfter.end()) {
      add("disk-", key, disk.Size, "");
      continue;
    }
    if (now->second.Size != disk.Size) add("disk~", key, disk.Size, now->second.Size);
    if (now->second.Firmware != disk.Firmware) add("diskfw", key, disk.Firmware, now->second.Firmware);
  }
  for (const auto& [key, disk] : disksAfter)
    if (!disksBefore.count(key)) add("disk+", key, "", disk.Size);

  const std::map<std::string, std::string> smartBefore = SmartByKey(a.Smart);
  // Only attributes present in both snapshots whose raw value grew make events; new or vanished
  // attributes and values that fell stay silent.
  for (const auto& [attribute, raw] : SmartByKey(b.Smart)) {
    const auto was = smartBefore.find(attribute);
    if (was != smartBefore.end() && Grew(was->second, raw)) add("smart", attribute, was->second, raw);
  }

  // A title whose letter case changed is the same program.
  const std::map<std::string, std::string> titlesBefore = TitlesByFold(TitlesOf(a.Software, codes));
  const std::map<std::string, std::string> titlesAfter = TitlesByFold(b.SoftwareTitles);
  for (const auto& [fold, title] : titlesBefore)
    if (!titlesAfter.count(fold)) add("software-", title, "", "");
  for (const auto& [fold, title] : titlesAfter)
    if (!titlesBefore.count(fold)) add("software+", title, "", "");
  return events;
}

// The old name goes in OldValue, where LastName looks for a gone report's name.
std::vector<THistoryEvent> GoneEvents(const std::string& name, std::string_view before, const TTextCodes& codes) {
  TSnapshot a;
  if (before.empty() || !Decode(before, a, codes)) return {};
  return {{name, a.RecordDate, "", "gone", "", a.Name, "", 0}};
}

std::string EventKindText(const std::string& kind) {
  for (const TKindText& k : kKindTexts)
    if (kind == k.Kind) return k.Text;
  return kind;
}

namespace {

// Every event of the days, shown or not.
size_t TotalOf(const std::vector<THistoryEvent>& shown, const std::map<std::string, size_t>& totals) {
  // Per-computer totals may count events that were not shown; the max covers an empty or smaller
  // totals map.
  size_t total = 0;
  for (const auto& [computer, count] : totals) total += count;
  return std::max(total, shown.size());
}

}  // namespace

TChangeTemplates LoadChangeTemplates(IDisk& disk, const std::string& pageTemplate) {
  TChangeTemplates t;
  const std::string lineTemplate = ChangeFileExt(pageTemplate, "_l.txt");
  // Loaded stays false when either template is missing or the page template name is empty.
  if (pageTemplate.empty() || !FileExists(disk, pageTemplate) || !FileExists(disk, lineTemplate)) return t;
  t.Page.LoadFromFile(disk, pageTemplate);
  t.Lines.LoadFromFile(disk, lineTemplate);
  // The line template needs one line per TChangeLine role, since lines are indexed by those
  // values.
  t.Loaded = t.Lines.Count() >= kChangeLines;
  return t;
}

THistoryEvent MoreEvent(const std::string& computer, size_t more) {
  THistoryEvent e;
  e.Computer = computer;
  e.Kind = "more";
  // Example: 1 gives "1 more change", 3 gives "3 more changes".
  e.NewValue = std::to_string(more) + (more == 1 ? " more change" : " more changes");
  return e;
}

// Keeps cap-1 events and appends one summary counting the rest, taking the computer and dates from
// the first event. Example: 10 events with cap 4 keep 3, and more = 10-(4-1) = 7. A cap of 0 means
// no limit.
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

// Returns nothing when the templates are not loaded or there are no events. When the caller's
// total exceeds the events given, a summary row counts the rest. Example: total 12 with 5 events
// adds "7 more changes".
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

// Template lines without the data tag get their counts filled in and are signed; the data line is
// replaced by one group per computer.
void WriteChangesPage(TListPagesRun& run, const TChangeTemplates& templates, const std::vector<THistoryEvent>& events,
                      int days, const std::map<std::string, size_t>& totals) {
  run.ProcName = "Changes";
  // Computers in the order of their newest event; each one's events stay
  // newest first.
  std::vector<std::string> order;
  std::map<std::string, std::vector<const THistoryEvent*>> byComputer;
  for (const THistoryEvent& e : events) {
    auto& list = byComputer[e.Computer];
    // A computer's first event decides its place, so groups follow the order of the incoming
    // events.
    if (list.empty()) order.push_back(e.Computer);
    // Stores pointers into events, which stays alive for the whole call.
    list.push_back(&e);
  }
  const TStringList& lines = templates.Lines;
  TAtomicFileWriter out = OpenListPage(run, "changes.htm");
  for (const std::string& t : templates.Page) {
    if (t.find("{<ChangesData>}") == std::string::npos) {
      const std::string line = ReplaceTags(t, {{"{<Days>}", std::to_string(days)},
                                               {"{<Count>}", std::to_string(TotalOf(events, totals))},
                                               {"{<Computers>}", std::to_string(order.size())}});
      out.Append(TkvSign(run.Clock, WithUserSummaries(run.Disk, line, run.Settings, ""), run.Credit));
      continue;
    }
    // With no events the clNone line stands in for the groups.
    if (order.empty()) out.Append(ReplaceTags(lines[clNone], {{"{<Days>}", std::to_string(days)}}));
    const std::map<std::string, TGroupHead> heads = GroupHeads(run, order, byComputer);
    for (const std::string& computer : order) {
      const auto& list = byComputer[computer];
      const TGroupHead& head = heads.at(computer);
      const auto total = totals.find(computer);
      // A computer's count is the larger of its shown events and its recorded total, so capped
      // lists still report every change.
      const size_t count = std::max(list.size(), total == totals.end() ? 0 : total->second);
      out.Append(GroupLine(lines[clGroupStart], head, count, days));
      for (const THistoryEvent* e : list) out.Append(EventLine(lines[clGroupRow], *e, days));
      if (count > list.size()) out.Append(EventLine(lines[clGroupRow], MoreEvent(computer, count - list.size()), days));
      out.Append(GroupLine(lines[clGroupEnd], head, count, days));
    }
  }
  // Until this commit the page is written through TAtomicFileWriter, from OpenListPage.
  CommitListPage(run, out);
}
