#include "app/SetupForm.h"

#include "app/Version.h"
#include "storage/Errors.h"
#include "storage/SettingsFile.h"
#include "storage/kvFileUtils.h"
#include "storage/kvIniFile.h"
#include "storage/kvStrUtils.h"

TSetupForm::TSetupForm(IDisk& disk, TSettings& settings, IPlatform& platform, std::string exePath)
    : disk_(disk),
      settings_(settings),
      platform_(platform),
      exePath_(std::move(exePath)),
      settingsPath_(ChangeFileExt(exePath_, ".ini")) {}

void TSetupForm::FormCreate() {
  const std::string exeDir = ExtractFilePath(exePath_);
  settings_.TemplatesDir = exeDir + "templates";
  settings_.BaseDir = exeDir + "varno_BASE";
  settings_.FilesDir = exeDir + "input";
  settings_.WwwDir = exeDir + "www";
  // The boxes hold the defaults from the start, so a WriteIni before the
  // dialog was ever shown still writes sensible folders.
  FormActivate();
}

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

bool TSetupForm::ReadIni() {
  // A folder at the settings path cannot be opened as a file; without this
  // it would read as a missing file and give every default.
  if (DirExists(disk_, settingsPath_))
    throw EInOutError(FormatMessage("Cannot open file %s", settingsPath_), "it is a folder, not a file");
  BadConfigList.clear();
  {
    // Read whole, without share locks: no other account can keep a run
    // from its settings.
    const auto ini = TkvIniFile::ReadUnshared(disk_, settingsPath_, TTextSource::Settings);
    ReadSettings(disk_, *ini, settings_, BadConfigList);
  }
  if (BadConfigList.empty()) return true;
  platform_.MessageBox(std::string("ERROR! Bad config - file(s) not found : ") + "\r\n\r\n" + BadConfigList);
  return false;
}

void TSetupForm::WriteIni() {
  // The folders come from the dialog's boxes.
  TSettings written = settings_;
  written.TemplatesDir = Folders.Templates;
  written.BaseDir = Folders.Base;
  written.FilesDir = Folders.Files;
  written.WwwDir = Folders.Www;
  // The existing file is loaded, so everything not written here (noInSoftSvod,
  // HIDDEN, SECTION, unknown sections) is kept.
  TkvIniFile ini(disk_, Folders.IniPath, /*readOnly=*/false, TTextSource::Settings);
  // Without subnets no ReadIni ran in this process: this is the first run,
  // which starts with the demo subnets.
  WriteSettings(ini, written, Trim(ProgramVersion), ContactText, /*firstRun=*/!settings_.IpSubnets);
  settings_.IpSubnets = written.IpSubnets;
  if (!ini.UpdateFile()) throw EFCreateError(Folders.IniPath, FailureCause(disk_, Folders.IniPath));
}

void TSetupForm::ReadSection(TStringList& list) {
  const auto ini = TkvIniFile::ReadUnshared(disk_, settingsPath_, TTextSource::Settings);
  ReadSectionNames(*ini, list);
}
