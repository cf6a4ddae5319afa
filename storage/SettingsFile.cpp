/*
 * Reads one run's settings from an INI file into TSettings and writes them back, driven by
 * kSettingKeys, a table that gives each single-valued key its section, its name and the member it
 * fills. ReadSettings reads those keys first, because DerivePaths and ReadUserSorts build file
 * paths from the folders just read. It then reads the subnets, user sorts, noInSoftSvod list and
 * licenses, and appends each absent template or reference file to missing. WriteSettings writes
 * the keys marked Written and, on a first run, the default sections and demo subnets, then the
 * subnets and user sorts. SettingsSectionTexts and SettingsText render the same values as text,
 * grouped by section or as one INI text.
 */
#include "storage/SettingsFile.h"

#include <cstdint>

#include "storage/kvFileUtils.h"
#include "storage/kvStrUtils.h"

namespace {

constexpr const char* kCrLf = "\r\n";
// Each time ParseUserSortItems steps past a ';', the rest is cut to this many characters, so the
// tail of a long item text is lost.
constexpr size_t kUserSortRestLimit = 255;
// ReadSectionNames looks at exactly these keys and does not stop at a gap.
constexpr int kSectionKeys = 21;        // SECTION "0".."20"
// ReadNoInSoftSvod stops at the first empty key before reaching this limit.
constexpr int kNoInSoftSvodKeys = 499;  // noInSoftSvod "1".."499"
// The shortest range of two dotted addresses ("1.1.1.1-1.1.1.1") has 15
// characters, so a subnet line's "=" stands at position 16 or later.
constexpr size_t kMinSubnetEqualPos = 16;

// A single-valued key: where it lives in the file and in the settings.
// Written keys appear in a written file in this order; the others are only
// read (the administrator adds them by hand).
struct TSettingKey {
  const char* Section;
  const char* Key;
  // Exactly one of Text and Number is set, through the Text or Number helper below; every loop
  // over the table tests Text and takes Number otherwise.
  std::string TSettings::*Text;  // a text value, or
  int32_t TSettings::*Number;    // a whole number
  bool Written;
};

constexpr TSettingKey Text(const char* section, const char* key, std::string TSettings::*field,
                           bool written = true) {
  return {section, key, field, nullptr, written};
}
constexpr TSettingKey Number(const char* section, const char* key, int32_t TSettings::*field, bool written = true) {
  return {section, key, nullptr, field, written};
}

// ReadKeys and SettingsText walk every entry, while WriteKeys skips those built with written =
// false.
constexpr TSettingKey kSettingKeys[] = {
    Text("FOLDERS", "Templates", &TSettings::TemplatesDir),
    Text("FOLDERS", "varno_BASE", &TSettings::BaseDir),
    Text("FOLDERS", "Kestrin_files", &TSettings::FilesDir),
    Text("FOLDERS", "WWW", &TSettings::WwwDir),
    Text("COLORS", "DefColor", &TSettings::DefColor),
    Text("COLORS", "Color2", &TSettings::Color2),
    Text("COLORS", "Color3", &TSettings::Color3),
    Text("COLORS", "Color4", &TSettings::Color4),
    Text("COLORS", "Color5", &TSettings::Color5),
    Text("COLORS", "matraz_1", &TSettings::Matraz1),
    Text("COLORS", "matraz_2", &TSettings::Matraz2),
    Number("PERFOMANCE", "CPUbad", &TSettings::CPUbad),
    Number("PERFOMANCE", "CPUgood", &TSettings::CPUgood),
    Number("PERFOMANCE", "CPUm", &TSettings::CPUm),
    Number("PERFOMANCE", "RAMbad", &TSettings::RAMbad),
    Number("PERFOMANCE", "RAMgood", &TSettings::RAMgood),
    Number("PERFOMANCE", "RAMm", &TSettings::RAMm),
    Number("PERFOMANCE", "HDDbad", &TSettings::HDDbad),
    Number("PERFOMANCE", "HDDgood", &TSettings::HDDgood),
    Number("PERFOMANCE", "HDDm", &TSettings::HDDm),
    Number("HIDDEN", "TestMode", &TSettings::TestMode, false),
    Number("LIMITS", "ReportSizeMB", &TSettings::ReportSizeMB, false),
    Number("LIMITS", "ValueKB", &TSettings::ValueKB, false),
    Number("LIMITS", "Programs", &TSettings::Programs, false),
    Number("LIMITS", "EventsPerRun", &TSettings::EventsPerRun, false),
    Number("HEALTH", "StaleDays", &TSettings::StaleDays, false),
    Text("HEALTH", "SmartWatched", &TSettings::SmartWatched, false),
    Number("HEALTH", "LowFreePercent", &TSettings::LowFreePercent, false),
    Number("HEALTH", "LowFreeMB", &TSettings::LowFreeMB, false),
    Number("SOFTWARE", "SummaryPage", &TSettings::SoftwareSummary, false),
    Number("HISTORY", "KeepDays", &TSettings::HistoryKeepDays, false),
    Number("HISTORY", "PageDays", &TSettings::HistoryPageDays, false),
    Number("HISTORY", "Database", &TSettings::UseDatabase, false),
    Text("EXPORTS", "Delimiter", &TSettings::ExportDelimiter, false),
    Number("OVERVIEW", "StaleHours", &TSettings::OverviewStaleHours, false),
    Text("WATCH", "Required", &TSettings::WatchRequired, false),
    Text("WATCH", "Forbidden", &TSettings::WatchForbidden, false),
    Text("NOTIFY", "Command", &TSettings::NotifyCommand, false),
    Number("NOTIFY", "TimeoutSec", &TSettings::NotifyTimeoutSec, false),
};

// A first run writes these as SECTION keys "0" to "6".
const char* const kFirstRunSections[] = {"Hardware", "Windows_Devices", "Windows_Soft", "Windows_StartUp",
                                         "Internet", "Config_changes",  "S.M.A.R.T."};
// The ranges do not overlap, so each address belongs to one of them (where
// ranges overlap, the first line that holds an address names it).
const char* const kDemoSubnets[] = {
    "192.168.0.1-192.168.0.255=Department Name demo-1",
    "192.168.1.1-192.168.18.255=Department Name demo-2",
    "192.168.19.1-192.168.255.255=Department Name demo-3",
};

// The member's current value is the default, so a key absent from the file keeps the built-in or
// earlier value.
void ReadKeys(TkvIniFile& ini, TSettings& s) {
  for (const TSettingKey& k : kSettingKeys) {
    if (k.Text) s.*k.Text = ini.ReadString(k.Section, k.Key, s.*k.Text);
    else s.*k.Number = ini.ReadInteger(k.Section, k.Key, s.*k.Number);
  }
}

void WriteKeys(TkvIniFile& ini, const TSettings& s) {
  for (const TSettingKey& k : kSettingKeys) {
    if (!k.Written) continue;
    if (k.Text) ini.WriteString(k.Section, k.Key, s.*k.Text);
    else ini.WriteInteger(k.Section, k.Key, s.*k.Number);
  }
}

// Returns path; notes it in missing when no file is there.
std::string CheckFile(IDisk& disk, const std::string& path, std::string& missing) {
  // The path is returned even when the file is absent, so the setting still names it; missing gets
  // one CRLF-ended line per absent file.
  if (!FileExists(disk, path)) missing += path + kCrLf;
  return path;
}

// The template and reference files the run needs, each in its folder.
struct TFileKey {
  std::string TSettings::*Path;
  const char* Name;
};

constexpr TFileKey kTemplateFiles[] = {
    {&TSettings::TplStart, "sh_start.txt"}, {&TSettings::TplList, "sh_list.txt"},
    {&TSettings::TplSubList, "sh_sublist.txt"}, {&TSettings::TplEnd, "sh_end.txt"},
    {&TSettings::TplSort, "sh_sort.txt"}, {&TSettings::TplSortLine, "sh_sort_l.txt"},
};
constexpr TFileKey kReferenceFiles[] = {
    {&TSettings::RefMAClist, "MAClist"},   {&TSettings::RefWinBIOS, "winBIOS"}, {&TSettings::RefAwrdBios, "AwrdBios"},
    {&TSettings::RefAmiBios, "AmiBios"},   {&TSettings::RefChipsets, "Chipsets"}, {&TSettings::RefIntelID, "IntelID"},
    {&TSettings::RefSMART, "SMART"},
};

template <size_t N>
void DeriveFiles(IDisk& disk, TSettings& s, const TFileKey (&files)[N], const std::string& folder, std::string& missing) {
  // For example, TemplatesDir "C:/x/templates" gives TplStart "C:/x/templates/sh_start.txt".
  for (const TFileKey& k : files) s.*k.Path = CheckFile(disk, folder + "/" + k.Name, missing);
}

void ReadUserSorts(IDisk& disk, TkvIniFile& ini, TSettings& s, std::string& missing) {
  for (int i = 1; i <= 5; ++i) {
    const std::string key = IntToStr(i);
    // An absent SName key defaults to "Windows_Devices" whatever the built-in section of that sort
    // is.
    s.UserSortSection[i] = Trim(ini.ReadString("USER_SORTS", "SName" + key, "Windows_Devices"));
    const std::string items = Trim(ini.ReadString("USER_SORTS", key, s.UserSortItems[i]));
    // Kept, so that a settings file rewritten after a version change keeps
    // the administrator's item texts instead of the built-in ones.
    s.UserSortItems[i] = items;
    s.UserSortLists[i].reset();
    s.TplUSvod[i].clear();
    // An item text shorter than two characters, even "*", turns the sort off: no list and an empty
    // template path.
    if (items.size() < 2) continue;
    s.UserSortLists[i] = ParseUserSortItems(items);
    // Sort 3, for example, needs sh_Usvod3.txt in the templates folder.
    s.TplUSvod[i] = CheckFile(disk, s.TemplatesDir + "/sh_Usvod" + key + ".txt", missing);
  }
}

void ReadNoInSoftSvod(TkvIniFile& ini, TSettings& s) {
  s.NoInSoftSvod.Clear();
  for (int n = 1; n <= kNoInSoftSvodKeys; ++n) {
    const std::string value = ini.ReadString("noInSoftSvod", IntToStr(n), "");
    // With keys 1, 2 and 4 set, only the first two are read.
    if (value.empty()) break;  // the list ends at the first gap
    s.NoInSoftSvod.Add(value);
  }
}

void WriteFirstRunSections(TkvIniFile& ini, TSettings& s) {
  int key = 0;
  for (const char* name : kFirstRunSections) ini.WriteString("SECTION", IntToStr(key++), name);
  TStringList demo;
  for (const char* line : kDemoSubnets) demo.Add(line);
  // Replaces any subnets read before, so that WriteSettings writes the demo lines right after
  // this.
  s.IpSubnets = std::move(demo);
}

void WriteIpSubnets(TkvIniFile& ini, const TSettings& s) {
  // Needs IpSubnets present; ReadSettings and a first run both make sure of it.
  for (const std::string& line : *s.IpSubnets) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq + 1 < kMinSubnetEqualPos) continue;
    ini.WriteString("IP_SUBNETS", line.substr(0, eq), CopyFrom(line, eq + 2));
  }
}

void WriteUserSorts(TkvIniFile& ini, const TSettings& s) {
  for (int i = 1; i <= 5; ++i) {
    const std::string key = IntToStr(i);
    const std::string& items = s.UserSortItems[i];
    // A sort with no items gets an empty SName as well.
    ini.WriteString("USER_SORTS", "SName" + key, items.empty() ? "" : s.UserSortSection[i]);
    ini.WriteString("USER_SORTS", key, items);
  }
}

}  // namespace

void DerivePaths(IDisk& disk, TSettings& s, std::string& missing) {
  DeriveFiles(disk, s, kTemplateFiles, s.TemplatesDir, missing);
  // TplSvod uses slots 6 to 10 only, for sh_svod6.txt to sh_svod10.txt.
  for (int n = 6; n <= 10; ++n) s.TplSvod[n] = CheckFile(disk, s.TemplatesDir + "/sh_svod" + IntToStr(n) + ".txt", missing);
  DeriveFiles(disk, s, kReferenceFiles, s.BaseDir, missing);
  // Not checked: a site without the health page's templates goes without it.
  s.TplHealth = s.TemplatesDir + "/sh_health.txt";
  s.TplChanges = s.TemplatesDir + "/sh_changes.txt";
  s.TplOverview = s.TemplatesDir + "/sh_overview.txt";
  // The input folder is the files folder itself, with nothing appended.
  s.InputDir = s.FilesDir;
  s.ConfigsDir = s.WwwDir + "/configs";
  s.ImagesDir = s.WwwDir + "/images";
}

// Splits on ';' and drops pieces that are blank once trimmed, but keeps each kept piece untrimmed:
// "A; ;B " gives "A" and "B ".
TStringList ParseUserSortItems(const std::string& text) {
  TStringList list;
  auto addPiece = [&list](const std::string& piece) {
    if (!Trim(piece).empty()) list.Add(piece);
  };
  std::string rest = text;
  for (;;) {
    const size_t semi = rest.find(';');
    if (semi == std::string::npos) {
      addPiece(rest);
      break;
    }
    addPiece(rest.substr(0, semi));
    rest = rest.substr(semi + 1, kUserSortRestLimit);
  }
  for (const std::string& piece : list) {
    // One "*" piece anywhere replaces the whole list with "*" alone.
    if (Trim(piece) == "*") return TStringList({"*"});
  }
  return list;
}

void ReadSettings(IDisk& disk, TkvIniFile& ini, TSettings& s, std::string& missing) {
  s.IniVersion = ini.ReadString("ABOUT", "Version", "");
  ReadKeys(ini, s);
  DerivePaths(disk, s, missing);
  // Creates the list only when absent, so an existing one is filled in place by ReadSectionValues.
  if (!s.IpSubnets) s.IpSubnets.emplace();
  ini.ReadSectionValues("IP_SUBNETS", *s.IpSubnets);
  ReadUserSorts(disk, ini, s, missing);
  ReadNoInSoftSvod(ini, s);
  // Cleared first, so reading the licenses again does not append to the previous ones.
  s.Licenses.Clear();
  ini.ReadSectionValues("LICENSES", s.Licenses);
}

void WriteSettings(TkvIniFile& ini, TSettings& s, const std::string& version, const std::string& contact,
                   bool firstRun) {
  ini.WriteString("ABOUT", "Contact", contact);
  ini.WriteString("ABOUT", "Version", version);
  WriteKeys(ini, s);
  // On a first run this sets IpSubnets to the demo lines before WriteIpSubnets below runs.
  if (firstRun) WriteFirstRunSections(ini, s);
  WriteIpSubnets(ini, s);
  WriteUserSorts(ini, s);
}

void ReadSectionNames(TkvIniFile& ini, TStringList& list) {
  for (int n = 0; n < kSectionKeys; ++n) {
    const std::string value = ini.ReadString("SECTION", IntToStr(n), "");
    // Values of two characters or fewer are skipped, and the list is appended to without being
    // cleared.
    if (value.size() > 2) list.Add(value);
  }
}

std::map<std::string, std::string> SettingsSectionTexts(const TSettings& s) {
  std::map<std::string, std::string> texts;
  for (const TSettingKey& k : kSettingKeys)
    texts[k.Section] += std::string(k.Key) + "=" + (k.Text ? s.*k.Text : IntToStr(s.*k.Number)) + "\n";
  std::string& subnets = texts["IP_SUBNETS"];
  if (s.IpSubnets)
    for (const std::string& line : *s.IpSubnets) subnets += line + "\n";
  std::string& sorts = texts["USER_SORTS"];
  for (int k = 1; k <= 5; ++k) {
    // Each sort gives a "Section=items" line followed by its parsed items, each indented by one
    // space.
    sorts += s.UserSortSection[k] + "=" + s.UserSortItems[k] + "\n";
    if (s.UserSortLists[k])
      for (const std::string& item : *s.UserSortLists[k]) sorts += " " + item + "\n";
  }
  std::string& noSoft = texts["noInSoftSvod"];
  for (const std::string& part : s.NoInSoftSvod) noSoft += part + "\n";
  std::string& licenses = texts["LICENSES"];
  for (const std::string& line : s.Licenses) licenses += line + "\n";
  // The folders the run derives from the four.
  texts["FOLDERS"] += "Input=" + s.InputDir + "\nConfigs=" + s.ConfigsDir + "\nImages=" + s.ImagesDir + "\n";
  return texts;
}

std::string SettingsText(const TSettings& s) {
  // Starts an INI from empty text, so the output holds only what is written here.
  const auto ini = TkvIniFile::FromText("");
  for (const TSettingKey& k : kSettingKeys) {
    if (k.Text) ini->WriteString(k.Section, k.Key, s.*k.Text);
    else ini->WriteInteger(k.Section, k.Key, s.*k.Number);
  }
  if (s.IpSubnets) WriteIpSubnets(*ini, s);
  WriteUserSorts(*ini, s);
  std::string text = ini->Text();
  // These lines follow the INI's text rather than coming from it, in the order noInSoftSvod parts,
  // NoSoft, then Input and Configs.
  for (const std::string& part : s.NoInSoftSvod) text += "noInSoftSvod=" + part + kCrLf;
  text += std::string("NoSoft=") + (s.NoSoft ? "1" : "0") + kCrLf;
  text += "Input=" + s.InputDir + kCrLf + "Configs=" + s.ConfigsDir + kCrLf;
  return text;
}
