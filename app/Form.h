#pragma once
// The main window TForm1 and the run it carries: start-up checks, the
// conversion, the closing pauses and the last-resort error handler. The form
// owns the settings, the setup dialog, the run log, the progress bar and the
// platform it runs on.
#include <memory>
#include <string>
#include <vector>

#include "app/RunLog.h"
#include "platform/Clock.h"
#include "platform/Disk.h"
#include "platform/Platform.h"
#include "storage/Errors.h"
#include "storage/Settings.h"
#include "widgets/kvProgress.h"

class TSetupForm;

// Exit statuses of the program.
constexpr int kExitConverted = 0;     // the conversion ran
constexpr int kExitErrorHandled = 1;  // the last-resort handler ended the run
constexpr int kExitSetupEnded = 2;    // the start-up checks ended the run
constexpr int kExitStoppedBase = 128; // + the signal that stopped the run

class TForm1 {
 public:
  static constexpr const char* DesignCaption = "Varno WWW (Kestrin to HTML converter) ";

  // exePath: the executable's path, beside which the settings, state and log
  // files lie; args: the command-line arguments without the program name.
  // disk and clock: where the program reads and writes, and its time.
  TForm1(IDisk& disk, const IClock& clock, std::string exePath, std::vector<std::string> args);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // The whole program once the platform exists: creates the setup dialog,
  // runs the platform's loop (which fires StartTimerTimer) and returns the
  // exit status.
  int Run(std::unique_ptr<IPlatform> platform);

  void FormCreate();
  void FormActivate() {}
  // The run: ReadSetup, the conversion when it allows, the closing pauses
  // and the closing of the window. Errors go to ErrorToLog.
  void StartTimerTimer();
  // The start-up checks; true when the conversion may start.
  bool ReadSetup();
  // The last-resort handler: logs (when TestMode > 0) and shows the error with
  // the version and the step it happened in (ProcName when it names none),
  // then ends the run with exit status 1.
  void ErrorToLog(const EVarnoError& error);
  void Write2Log(const std::string& text);

  const std::string& Caption() const { return caption_; }
  const std::string& SettingsPath() const { return settingsPath_; }
  const std::string& StateFilePath() const { return statePath_; }
  const std::string& LogFileName() const { return log_.FileName(); }
  TSettings& Settings() { return settings_; }
  TkvProgress& Progress() { return progress_; }
  TSetupForm& SetupForm() { return *setupForm_; }
  IPlatform& Platform() { return *platform_; }
  const std::string& ProcName() const { return procName_; }
  int ExitStatus() const { return exitStatus_; }

  // Installs the platform and creates the setup dialog; Run does this itself.
  void AttachPlatform(std::unique_ptr<IPlatform> platform);

 private:
  void ReadCommandLine();
  bool FirstRun();
  bool NewProgramVersion();
  bool InputFolderReadable();
  void ExecuteRun();
  void Convert();
  void PauseAndProcess(int ms);

  IDisk& disk_;
  const IClock& clock_;
  std::string exePath_;
  std::vector<std::string> args_;
  std::string settingsPath_;
  std::string statePath_;
  std::string caption_;
  std::string procName_ = "Start";
  int exitStatus_ = kExitSetupEnded;

  TSettings settings_;
  TRunLog log_;
  TkvProgress progress_;
  std::unique_ptr<IPlatform> platform_;
  std::unique_ptr<TSetupForm> setupForm_;
};
