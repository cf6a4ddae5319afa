/*
 * Sets up folders beside the program, reads the settings INI file into the shared TSettings, and
 * writes it back. FormCreate puts default folders into settings_ and copies them into the dialog's
 * boxes (Folders). ReadIni then reads the file over those defaults, derives the template and
 * reference paths, and collects each path with no file behind it in BadConfigList, which it shows
 * in one message. WriteIni takes the folders from the boxes and everything else from settings_.
 * Whether settings_.IpSubnets is present is what tells WriteIni a first run from a run in which
 * ReadIni has read the file.
 */
#include "storage/Setup.h"

#include <cstdint>

#include "storage/Errors.h"
#include "storage/kvFileUtils.h"
#include "storage/kvIniFile.h"
#include "storage/kvStrUtils.h"
#include "template/Primitives.h"

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr size_t kUserSortRestLimit = 255;
constexpr int kSectionKeys = 21;        // SECTION "0".."20"
constexpr int kNoInSoftSvodKeys = 499;  // noInSoftSvod "1".."499"
// The shortest range of two dotted addresses ("1.1.1.1-1.1.1.1") has 15
// characters, so a subnet line's "=" stands at position 16 or later.
constexpr size_t kMinSubnetEqualPos = 16;

// WriteFirstRunSections writes these as SECTION "0".."6", one per key, in this order.
const char* const kFirstRunSections[] = {"Hardware", "Windows_Devices", "Windows_Soft", "Windows_StartUp",
                                         "Internet", "Config_changes",  "S.M.A.R.T."};
// Each line passes WriteIpSubnets' check: its "=" stands at index 25 or later.
const char* const kDemoSubnets[] = {
    "192.168.0.1-192.168.1.255=Department Name demo-1",
    "192.168.1.1-192.168.18.255=Department Name demo-2",
    "192.168.19.1-192.168.255.255=Department Name demo-3",
};

}  // namespace

// Example: "a; ;*" gives the pieces "a", " " and "*"; the blank one is dropped, and the "*"
// reduces the result to {"*"}. Kept pieces are not trimmed; only the blank test and the "*" test
// trim them.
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
    // Only what follows a ";" is cut, so the first piece keeps its full length; text beyond 255
    // characters of a rest is dropped.
    rest = rest.substr(semi + 1, kUserSortRestLimit);
  }
  for (const std::string& piece : list) {
    if (Trim(piece) == "*") return TStringList({"*"});
  }
  return list;
}

// settingsPath_ is the program's path with ".ini" as its extension. ReadIni and ReadSection read
// it, while WriteIni writes to Folders.IniPath, which FormActivate copies from it.
TSetupForm::TSetupForm(TSettings& settings, IPlatform& platform, std::string exePath)
    : settings_(settings),
      platform_(platform),
      exePath_(std::move(exePath)),
      settingsPath_(ChangeFileExt(exePath_, ".ini")) {}

void TSetupForm::FormCreate() {
  // Each folder defaults to a subfolder of the program's own folder; ReadIni keeps it only where
  // the file lacks the key.
  const std::string exeDir = ExtractFilePath(exePath_);
  settings_.TemplatesDir = exeDir + "templates";
  settings_.BaseDir = exeDir + "varno_BASE";
  settings_.FilesDir = exeDir + "input";
  settings_.WwwDir = exeDir + "www";
  // The boxes hold the defaults from the start, so a WriteIni before the
  // dialog was ever shown still writes sensible folders.
  FormActivate();
}

// Each ShowModal calls this, so the dialog always opens on the folders in settings_, not on the
// boxes' last contents.
void TSetupForm::FormActivate() {
  Folders.Templates = settings_.TemplatesDir;
  Folders.Base = settings_.BaseDir;
  Folders.Files = settings_.FilesDir;
  Folders.Www = settings_.WwwDir;
  Folders.IniPath = settingsPath_;
}

bool TSetupForm::ShowModal() {
  FormActivate();
  return platform_.ShowSetupDialog(Folders);
}

// Returns the path unchanged so a caller can check and assign in one step; only ReadIni clears the
// list.
std::string TSetupForm::CheckFile(const std::string& path) {
  if (!FileExists(path)) BadConfigList += path + kCrLf;
  return path;
}

// ---- ReadIni ---------------------------------------------------------------

void TSetupForm::ReadFolders(TkvIniFile& ini) {
  // Each key defaults to the current value, so a missing key keeps the FormCreate default.
  settings_.TemplatesDir = ini.ReadString("FOLDERS", "Templates", settings_.TemplatesDir);
  settings_.BaseDir = ini.ReadString("FOLDERS", "varno_BASE", settings_.BaseDir);
  settings_.FilesDir = ini.ReadString("FOLDERS", "Kestrin_files", settings_.FilesDir);
  settings_.WwwDir = ini.ReadString("FOLDERS", "WWW", settings_.WwwDir);
}

void TSetupForm::DeriveTemplatePaths() {
  const std::string& dir = settings_.TemplatesDir;
  settings_.TplStart = CheckFile(dir + "/sh_start.txt");
  settings_.TplList = CheckFile(dir + "/sh_list.txt");
  settings_.TplSubList = CheckFile(dir + "/sh_sublist.txt");
  settings_.TplEnd = CheckFile(dir + "/sh_end.txt");
  settings_.TplSort = CheckFile(dir + "/sh_sort.txt");
  settings_.TplSortLine = CheckFile(dir + "/sh_sort_l.txt");
  // Five summary templates, sh_svod6.txt to sh_svod10.txt, go in TplSvod[6]..[10].
  for (int n = 6; n <= 10; ++n) settings_.TplSvod[n] = CheckFile(dir + "/sh_svod" + IntToStr(n) + ".txt");
}

void TSetupForm::DeriveReferencePaths() {
  const std::string& dir = settings_.BaseDir;
  settings_.RefMAClist = CheckFile(dir + "/MAClist");
  settings_.RefWinBIOS = CheckFile(dir + "/winBIOS");
  settings_.RefAwrdBios = CheckFile(dir + "/AwrdBios");
  settings_.RefAmiBios = CheckFile(dir + "/AmiBios");
  settings_.RefChipsets = CheckFile(dir + "/Chipsets");
  settings_.RefIntelID = CheckFile(dir + "/IntelID");
  settings_.RefSMART = CheckFile(dir + "/SMART");
}

void TSetupForm::ReadColors(TkvIniFile& ini) {
  TSettings& s = settings_;
  s.DefColor = ini.ReadString("COLORS", "DefColor", s.DefColor);
  s.Color2 = ini.ReadString("COLORS", "Color2", s.Color2);
  s.Color3 = ini.ReadString("COLORS", "Color3", s.Color3);
  s.Color4 = ini.ReadString("COLORS", "Color4", s.Color4);
  s.Color5 = ini.ReadString("COLORS", "Color5", s.Color5);
  s.Matraz1 = ini.ReadString("COLORS", "matraz_1", s.Matraz1);
  s.Matraz2 = ini.ReadString("COLORS", "matraz_2", s.Matraz2);
}

void TSetupForm::ReadPerformance(TkvIniFile& ini) {
  TSettings& s = settings_;
  s.CPUbad = ini.ReadInteger("PERFOMANCE", "CPUbad", s.CPUbad);
  s.CPUgood = ini.ReadInteger("PERFOMANCE", "CPUgood", s.CPUgood);
  s.CPUm = ini.ReadInteger("PERFOMANCE", "CPUm", s.CPUm);
  s.RAMbad = ini.ReadInteger("PERFOMANCE", "RAMbad", s.RAMbad);
  s.RAMgood = ini.ReadInteger("PERFOMANCE", "RAMgood", s.RAMgood);
  s.RAMm = ini.ReadInteger("PERFOMANCE", "RAMm", s.RAMm);
  s.HDDbad = ini.ReadInteger("PERFOMANCE", "HDDbad", s.HDDbad);
  s.HDDgood = ini.ReadInteger("PERFOMANCE", "HDDgood", s.HDDgood);
  s.HDDm = ini.ReadInteger("PERFOMANCE", "HDDm", s.HDDm);
}

void TSetupForm::ReadUserSorts(TkvIniFile& ini) {
  for (int i = 1; i <= 5; ++i) {
    const std::string key = IntToStr(i);
    // The section name falls back to "Windows_Devices" whatever it held before, whereas the items
    // fall back to their current text.
    settings_.UserSortSection[i] = Trim(ini.ReadString("USER_SORTS", "SName" + key, "Windows_Devices"));
    const std::string items = Trim(ini.ReadString("USER_SORTS", key, settings_.UserSortItems[i]));
    // Kept, so that a settings file rewritten after a version change keeps
    // the administrator's item texts instead of the built-in ones.
    settings_.UserSortItems[i] = items;
    // Cleared first, so that a slot whose items are shorter than two characters keeps no list and
    // no template from an earlier read. For items "x" both stay empty, and no missing template is
    // reported.
    settings_.UserSortLists[i].reset();
    settings_.TplUSvod[i].clear();
    if (items.size() < 2) continue;
    settings_.UserSortLists[i] = ParseUserSortItems(items);
    settings_.TplUSvod[i] = CheckFile(settings_.TemplatesDir + "/sh_Usvod" + key + ".txt");
  }
}

void TSetupForm::ReadNoInSoftSvod(TkvIniFile& ini) {
  settings_.NoInSoftSvod.Clear();
  for (int n = 1; n <= kNoInSoftSvodKeys; ++n) {
    const std::string value = ini.ReadString("noInSoftSvod", IntToStr(n), "");
    // Example: keys 1, 2 and 4 give a list of two, and key 4 is never read.
    if (value.empty()) break;  // the list ends at the first gap
    settings_.NoInSoftSvod.Add(value);
  }
}

bool TSetupForm::ReadIni() {
  // A folder at the settings path cannot be opened as a file; without this
  // it would read as a missing file and give every default.
  if (DirExists(settingsPath_)) throw EInOutError(FormatMessage("Cannot open file %s", settingsPath_));
  {
    TkvIniFile ini(settingsPath_, /*readOnly=*/true);
    settings_.IniVersion = ini.ReadString("ABOUT", "Version", "");
    ReadFolders(ini);

    // Cleared after the folders are read and before the paths are derived, so the list names only
    // files missing under the folders now in effect.
    BadConfigList.clear();
    DeriveTemplatePaths();
    DeriveReferencePaths();
    settings_.InputDir = settings_.FilesDir;
    // Example: WwwDir "C:/p/www" gives "C:/p/www/configs" and "C:/p/www/images".
    settings_.ConfigsDir = settings_.WwwDir + "/configs";
    settings_.ImagesDir = settings_.WwwDir + "/images";

    ReadColors(ini);
    ReadPerformance(ini);

    // The list is created only here or by the first-run defaults, so its presence tells WriteIni
    // that a read has happened.
    if (!settings_.IpSubnets) settings_.IpSubnets.emplace();
    ini.ReadSectionValues("IP_SUBNETS", *settings_.IpSubnets);

    ReadUserSorts(ini);
    ReadNoInSoftSvod(ini);
    settings_.TestMode = ini.ReadInteger("HIDDEN", "TestMode", settings_.TestMode);
  }
  // Every setting has been read even when files are missing; false only reports that some template
  // or reference file was not found.
  if (BadConfigList.empty()) return true;
  platform_.MessageBox(std::string("ERROR! Bad config - file(s) not found : ") + kCrLf + kCrLf + BadConfigList);
  return false;
}

// ---- WriteIni --------------------------------------------------------------

void TSetupForm::WriteFirstRunSections(TkvIniFile& ini) {
  int key = 0;
  // Keys count from 0, so the seven names go to SECTION "0".."6".
  for (const char* name : kFirstRunSections) ini.WriteString("SECTION", IntToStr(key++), name);
  TStringList demo;
  for (const char* line : kDemoSubnets) demo.Add(line);
  // The demo subnets become settings_.IpSubnets. WriteIpSubnets then writes them, and later writes
  // in this process skip the first-run branch.
  settings_.IpSubnets = std::move(demo);
}

void TSetupForm::WriteIpSubnets(TkvIniFile& ini) {
  for (const std::string& line : *settings_.IpSubnets) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq + 1 < kMinSubnetEqualPos) continue;
    ini.WriteString("IP_SUBNETS", line.substr(0, eq), CopyFrom(line, eq + 2));
  }
}

void TSetupForm::WriteUserSorts(TkvIniFile& ini) {
  for (int i = 1; i <= 5; ++i) {
    const std::string key = IntToStr(i);
    const std::string& items = settings_.UserSortItems[i];
    // An empty item text empties its section name too, so an unused slot writes both keys blank.
    ini.WriteString("USER_SORTS", "SName" + key, items.empty() ? "" : settings_.UserSortSection[i]);
    ini.WriteString("USER_SORTS", key, items);
  }
}

void TSetupForm::WriteIni() {
  // The existing file is loaded, so everything not written here (noInSoftSvod,
  // HIDDEN, SECTION, unknown sections) is kept.
  TkvIniFile ini(Folders.IniPath, /*readOnly=*/false);
  ini.WriteString("ABOUT", "Contact", ContactText);
  ini.WriteString("ABOUT", "Version", Trim(ProgramVersion));

  ini.WriteString("FOLDERS", "Templates", Folders.Templates);
  ini.WriteString("FOLDERS", "varno_BASE", Folders.Base);
  ini.WriteString("FOLDERS", "Kestrin_files", Folders.Files);
  ini.WriteString("FOLDERS", "WWW", Folders.Www);

  const TSettings& s = settings_;
  ini.WriteString("COLORS", "DefColor", s.DefColor);
  ini.WriteString("COLORS", "Color2", s.Color2);
  ini.WriteString("COLORS", "Color3", s.Color3);
  ini.WriteString("COLORS", "Color4", s.Color4);
  ini.WriteString("COLORS", "Color5", s.Color5);
  ini.WriteString("COLORS", "matraz_1", s.Matraz1);
  ini.WriteString("COLORS", "matraz_2", s.Matraz2);

  ini.WriteInteger("PERFOMANCE", "CPUbad", s.CPUbad);
  ini.WriteInteger("PERFOMANCE", "CPUgood", s.CPUgood);
  ini.WriteInteger("PERFOMANCE", "CPUm", s.CPUm);
  ini.WriteInteger("PERFOMANCE", "RAMbad", s.RAMbad);
  ini.WriteInteger("PERFOMANCE", "RAMgood", s.RAMgood);
  ini.WriteInteger("PERFOMANCE", "RAMm", s.RAMm);
  ini.WriteInteger("PERFOMANCE", "HDDbad", s.HDDbad);
  ini.WriteInteger("PERFOMANCE", "HDDgood", s.HDDgood);
  ini.WriteInteger("PERFOMANCE", "HDDm", s.HDDm);

  // No ReadIni ran in this process: this is the first run.
  if (!settings_.IpSubnets) WriteFirstRunSections(ini);
  // Must come after the first-run branch, which creates the list this dereferences on a first run.
  WriteIpSubnets(ini);
  WriteUserSorts(ini);
}  // the document writes itself back here

// ---- ReadSection -----------------------------------------------------------

void TSetupForm::ReadSection(TStringList& list) {
  TkvIniFile ini(settingsPath_, /*readOnly=*/true);
  // Unlike noInSoftSvod, a gap does not end the list: all 21 keys are read, and values of two
  // characters or fewer are passed over.
  for (int n = 0; n < kSectionKeys; ++n) {
    const std::string value = ini.ReadString("SECTION", IntToStr(n), "");
    if (value.size() > 2) list.Add(value);
  }
}
