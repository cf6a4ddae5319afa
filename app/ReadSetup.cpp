// The start-up checks of TForm1: command-line words, the first run, a change
// of the program version and the preparation of the IP subnet table.
#include "app/CommandLine.h"
#include "app/Form.h"
#include "app/SetupForm.h"
#include "app/Version.h"
#include "page/IpAddress.h"
#include "storage/kvFileUtils.h"
#include "storage/kvStrUtils.h"

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kCheckAndRerun = "Please, check settings and re-run programm again.";

// The version as part of a file name: a "/" in it would put the copy into
// another folder.
std::string VersionForFileName(const std::string& version) {
  std::string name = version;
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

}  // namespace

// Options (arguments beginning with "--") are main's; the rest are words.
void TForm1::ReadCommandLine() { ApplyCommandWords(ParseCommandLine(args_).Words, settings_); }

bool TForm1::FirstRun() {
  if (!setupForm_->ShowModal()) return false;
  setupForm_->WriteIni();
  platform_->MessageBox(std::string("File created :") + kCrLf + kCrLf + settingsPath_ + kCrLf + kCrLf +
                        kCheckAndRerun);
  return false;
}

bool TForm1::NewProgramVersion() {
  const bool logging = settings_.TestMode > 0;
  if (logging) Write2Log(std::string("New programm version : ") + ProgramVersion);
  if (FileExists(disk_, statePath_)) {
    // Every report file is converted again on the next run.
    if (logging) Write2Log("Delete file " + statePath_);
    DeleteFileAt(disk_, statePath_);
  }
  platform_->MessageBox(std::string("New programm version : ") + ProgramVersion + kCrLf + kCheckAndRerun);
  if (setupForm_->ShowModal()) {
    const std::string copyPath = settingsPath_ + "." + VersionForFileName(settings_.IniVersion);
    CopyFileTo(disk_, settingsPath_, copyPath);  // a failed copy goes unnoticed
    platform_->MessageBox(std::string("Your(old) Setup saved as") + kCrLf + copyPath);
    procName_ = "WriteSetup";
    if (settings_.TestMode > 0) Write2Log("WriteSetup " + settingsPath_);
    setupForm_->WriteIni();
  }
  return false;
}

// A missing or unreadable input folder (a share that is not mounted) would
// look like a folder without reports; it ends the run before anything is
// converted. The folder is named as configured and, when that is relative,
// as the system resolves it, since that depends on where the program was
// started; then the system's reason and the setting to correct.
bool TForm1::InputFolderReadable() {
  const std::string& folder = settings_.InputDir;
  if (FolderReadable(disk_, folder)) return true;
  const std::string reason = disk_.FailureReason();
  std::string message = std::string("ERROR! Bad config - the folder of the report files cannot be read : ") + kCrLf +
                        kCrLf + folder;
  const std::string resolved = AbsolutePath(disk_, folder);
  if (resolved != folder) message += kCrLf + ("(" + resolved + ")");
  if (!reason.empty()) message += kCrLf + reason;
  message += std::string(kCrLf) + "Mount or create the folder, or correct Kestrin_files in [FOLDERS] of " + settingsPath_;
  platform_->MessageBox(message);
  return false;
}

bool TForm1::ReadSetup() {
  ReadCommandLine();
  bool result = false;
  // Anything at the settings path (a folder too) counts as present, so that
  // a path that cannot be read as a file is reported rather than overwritten.
  if (!FileExists(disk_, settingsPath_) && !DirExists(disk_, settingsPath_)) {
    result = FirstRun();
  } else {
    procName_ = "ReadSetup";
    const bool ok = setupForm_->ReadIni();
    if (Trim(ProgramVersion) != Trim(settings_.IniVersion)) {
      result = NewProgramVersion();
    } else {
      NormaliseIpSubnets(*settings_.IpSubnets);
      result = ok && InputFolderReadable();
    }
  }
  platform_->ProcessMessages();
  return result;
}
