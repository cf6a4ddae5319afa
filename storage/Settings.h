#pragma once
// The settings values of one run: folders, derived template and reference
// paths, colours, performance thresholds, IP subnets, user sorts, the
// software exclusion list, the log switch and the command-line words.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "storage/StringList.h"

struct TSettings {
  std::string IniVersion;

  // Folders (defaults: the executable's folder + "templates", "varno_BASE",
  // "input", "www"; set by TSetupForm::FormCreate).
  std::string TemplatesDir, BaseDir, FilesDir, WwwDir;

  std::string DefColor = "e6e6e6";
  std::string Color2 = "FF4500";
  std::string Color3 = "ac9100";
  std::string Color4 = "46cd59";
  std::string Color5 = "00FF00";
  std::string Matraz1 = "F0FFFF";
  std::string Matraz2 = "E6E6FA";

  int32_t CPUbad = 1000, CPUgood = 2400, CPUm = 8;
  int32_t RAMbad = 300, RAMgood = 700, RAMm = 10;
  int32_t HDDbad = 20000, HDDgood = 70000, HDDm = 1;

  // Absent until ReadIni or WriteIni creates it.
  std::optional<TStringList> IpSubnets;

  // User sorts, index 1..5 (index 0 unused).
  std::array<std::string, 6> UserSortSection{"", "Windows_Devices", "Info", "", "", ""};
  std::array<std::string, 6> UserSortItems{
      "", "Printer \\\\;Printer IP_",
      "Windows 2000;Windows XP;Windows Vista;Windows 7;Windows 8;Windows 2003;Windows 2008;Windows 2012;Windows",
      "", "", ""};
  std::array<std::optional<TStringList>, 6> UserSortLists;

  TStringList NoInSoftSvod;
  int32_t TestMode = 0;
  // [LIMITS]: what one report may bring. A report larger than ReportSizeMB
  // megabytes is skipped, and so is one with a value longer than ValueKB
  // kilobytes among those the lists show (identity, processor, board,
  // programs, the items of the user sorts); past Programs titles the rest
  // of a report's programs are left out of the lists; a computer adds at
  // most EventsPerRun events to its history in one run.
  int32_t ReportSizeMB = 64;
  int32_t ValueKB = 4;
  int32_t Programs = 1000;
  int32_t EventsPerRun = 200;
  // [HEALTH]: what the health page counts as needing a look.
  int32_t StaleDays = 30;             // a record date older than this
  std::string SmartWatched = "5,187,188,197,198";  // attributes whose raw value must stay 0
  int32_t LowFreePercent = 10;        // a drive with less free space than this share
  int32_t LowFreeMB = 1024;           // or than this many megabytes
  std::string TplHealth;              // sh_health.txt (its line template beside it)
  // [SOFTWARE]: 0 leaves out the software summary (svod7.htm), whose size
  // grows with computers times titles; the software catalog takes its place.
  int32_t SoftwareSummary = 1;
  // [HISTORY]: what changed on each computer, kept in the database beside
  // the program. Events older than KeepDays are dropped; changes.htm and the
  // computer pages show the last PageDays days. Database 0 runs without the
  // database (no history, every report read on every run).
  int32_t HistoryKeepDays = 365;
  int32_t HistoryPageDays = 30;
  int32_t UseDatabase = 1;
  std::string TplChanges;             // sh_changes.txt (its line template beside it)
  // [EXPORTS]: the field separator of the CSV exports ("," or ";").
  std::string ExportDelimiter = ",";
  // [OVERVIEW]: overview.htm shows a banner once it is older than this many
  // hours (the runs stopped).
  int32_t OverviewStaleHours = 26;
  std::string TplOverview;            // sh_overview.txt (its line template beside it)
  // [LICENSES]: "PATTERN=SEATS" lines, a title pattern ("*" a wildcard,
  // letter case ignored) and the seats owned.
  TStringList Licenses;
  // [WATCH]: title patterns separated by ";" that every computer must have
  // (Required) or must not have (Forbidden).
  std::string WatchRequired, WatchForbidden;
  // [NOTIFY]: a command run after a run in which findings appeared or
  // cleared, the findings as JSON on its standard input; stopped after
  // TimeoutSec seconds.
  std::string NotifyCommand;
  int32_t NotifyTimeoutSec = 60;

  // Command-line words.
  bool NoSoft = false;
  bool AllFiles = false;

  // Paths derived by ReadIni.
  std::string TplStart, TplList, TplSubList, TplEnd, TplSort, TplSortLine;
  std::array<std::string, 11> TplSvod;  // 6..10
  std::array<std::string, 6> TplUSvod;  // 1..5
  std::string RefMAClist, RefWinBIOS, RefAwrdBios, RefAmiBios, RefChipsets, RefIntelID, RefSMART;
  std::string InputDir, ConfigsDir, ImagesDir;
};
