#pragma once
// The setup dialog TSetupForm and the settings file it reads and writes. The
// dialog's four folder boxes and its "Other settings in" label are the
// TSetupFolders shown through the platform; the folder values themselves live
// in TSettings.
#include <string>

#include "platform/Platform.h"
#include "storage/Settings.h"
#include "storage/StringList.h"

class TSetupForm {
 public:
  // exePath: the executable's path; the settings file is that path with
  // ".ini" and the default folders lie beside it; the file lives on disk.
  TSetupForm(IDisk& disk, TSettings& settings, IPlatform& platform, std::string exePath);

  // Sets the four default folders (executable's folder + "templates",
  // "varno_BASE", "input", "www") and fills the boxes with them.
  void FormCreate();
  // Fills the boxes from the folder values and names the settings file.
  void FormActivate();
  // Shows the dialog modally; true when closed with OK.
  bool ShowModal();

  // Reads every setting, derives the template and reference paths and checks
  // that those files exist; false (after its own message) when any is missing.
  // Throws EInOutError "Cannot open file %s" when the file cannot be opened.
  bool ReadIni();
  // Writes the settings file from the boxes and the current values, keeping
  // whatever else the existing file holds. Throws EFCreateError ("Cannot
  // create file ...") when it cannot be written.
  void WriteIni();
  // Appends the report section names (SECTION "0".."20", values longer than
  // two characters) to list.
  void ReadSection(TStringList& list);

  const std::string& SettingsPath() const { return settingsPath_; }

  TSetupFolders Folders;      // the dialog's boxes and settings-path label
  std::string BadConfigList;  // missing paths of the last ReadIni, each + CR LF

  static constexpr const char* ContactText = "varno_w, Kestrin to HTML converter (Linux port)";

 private:
  IDisk& disk_;
  TSettings& settings_;
  IPlatform& platform_;
  std::string exePath_;
  std::string settingsPath_;
};
