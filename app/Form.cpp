#include "app/Form.h"

#include <exception>
#include <iostream>

#include "app/RunView.h"
#include "app/SetupForm.h"
#include "app/Version.h"
#include "convert/Conversion.h"
#include "convert/PagePipeline.h"
#include "platform/Clock.h"
#include "platform/Process.h"
#include "platform/Signals.h"
#include "storage/kvStrUtils.h"

namespace {

constexpr int kClosingPauseMs = 300;
constexpr size_t kErrorPrefixLimit = 255;

// The progress bar as the main window stores it: hidden until the
// conversion shows it.
void SetDesignProgress(TkvProgress& p) {
  p.SetBounds(421, 32);
  p.SetMin(0);
  p.SetMax(100);
  p.SetPosition(50);
  p.SetProgressColor(clBlue);
  p.SetColor(clWhite);
  p.SetBorderStyle(bsDeep);
  p.SetTextAlign(taFlat);
  p.SetCtl3D(true);
  p.SetIndent(0);
  p.SetShowPosition(true);
  p.SetShowPercent(true);
  p.SetText("123");
  p.SetVisible(false);
}

}  // namespace

TForm1::TForm1(IDisk& disk, const IClock& clock, std::string exePath, std::vector<std::string> args)
    : disk_(disk),
      clock_(clock),
      exePath_(std::move(exePath)),
      args_(std::move(args)),
      settingsPath_(ChangeFileExt(exePath_, ".ini")),
      statePath_(ChangeFileExt(exePath_, ".files")),
      log_(disk, clock) {
  SetDesignProgress(progress_);
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
  caption_ = std::string(DesignCaption) + ProgramVersion + ProgramBuild;
  log_.SetFileName(ChangeFileExt(exePath_, ".log"));
  settings_.NoInSoftSvod.Clear();
}

void TForm1::AttachPlatform(std::unique_ptr<IPlatform> platform) {
  platform_ = std::move(platform);
  progress_.OnPainted = [this](const TkvProgress& p) { platform_->ProgressChanged(p); };
  // The setup dialog is created after the main window, hidden, so the
  // start-up checks can read the settings through it and show it.
  setupForm_ = std::make_unique<TSetupForm>(disk_, settings_, *platform_, exePath_);
  setupForm_->FormCreate();
}

int TForm1::Run(std::unique_ptr<IPlatform> platform) {
  AttachPlatform(std::move(platform));
  try {
    platform_->Run([this] { StartTimerTimer(); });
  } catch (const EVarnoError& e) {
    ErrorToLog(e);
  } catch (const std::exception& e) {
    ErrorToLog(EVarnoError(TErrorKind::Foreign, e.what()));
  }
  return exitStatus_;
}

void TForm1::Write2Log(const std::string& text) { log_.Write2Log(text); }

void TForm1::PauseAndProcess(int ms) {
  platform_->Pause(ms);
  platform_->ProcessMessages();
}

void TForm1::ExecuteRun() {
  exitStatus_ = kExitSetupEnded;
  if (ReadSetup()) {
    Convert();
    exitStatus_ = kExitConverted;
  }
  PauseAndProcess(kClosingPauseMs);
  PauseAndProcess(kClosingPauseMs);
  if (settings_.TestMode > 0) Write2Log("");
  PauseAndProcess(kClosingPauseMs);
  platform_->CloseMainWindow();
}

void TForm1::Convert() {
  TRunRequest request{settings_,  disk_, clock_, CreditProgram, {}, statePath_, ChangeFileExt(exePath_, ".lock"),
                      TPagePipeline::WorkerCount(), ChangeFileExt(exePath_, ".db"), ChangeFileExt(exePath_, ".manifest")};
  request.Commands = &RealCommandRunner();
  setupForm_->ReadSection(request.SectionNames);
  TRunView view(settings_, log_, progress_, *platform_);
  // From here on a stop signal ends the run cleanly instead of killing it.
  CatchStopSignals();
  const uint64_t started = TickCountMs(clock_);
  const TRunSummary summary = StartProcess(request, view);
  view.Tell(summary, TickCountMs(clock_) - started);
}

void TForm1::StartTimerTimer() {
  // The handler of every failure nothing else caught.
  try {
    ExecuteRun();
  } catch (const EVarnoError& e) {
    ErrorToLog(e);
  } catch (const std::exception& e) {
    ErrorToLog(EVarnoError(TErrorKind::Foreign, e.what()));
  }
}

void TForm1::ErrorToLog(const EVarnoError& error) {
  if (error.HasStep()) procName_ = error.Step();
  const std::string heading = std::string(ProgramVersion) + Trim(ProgramBuild) + ", ProcName:" + procName_ +
                              ", Message:";
  const std::string newMessage = heading + "\r\n" + error.Message();
  const std::string prefix = ("PrgError:<" + error.ClassName() + "> ").substr(0, kErrorPrefixLimit);
  if (settings_.TestMode > 0) {
    log_.Write2Log(prefix + heading, error.Message());
    Write2Log("");
  }
  exitStatus_ = kExitErrorHandled;
  if (error.Kind() == TErrorKind::Stopped) {
    // Asked to stop: said on standard error, nobody is waited for, and the
    // exit status is the shell's for the signal.
    exitStatus_ = kExitStoppedBase + StopSignal();
    std::cerr << "varno_w: " << error.Message() << "; the pages written so far stay, the state file is unchanged"
              << std::endl;
    if (platform_) platform_->CloseMainWindow();
    return;
  }
  if (!platform_) return;  // failed before there was anything to show it on
  // A window shows the box with the version and the step, as the log has
  // them; a terminal or a cron mail gets the message alone, in the form of
  // the program's other lines.
  platform_->ShowException(platform_->HasWindow() ? newMessage : "varno_w: " + error.Message());
  platform_->CloseMainWindow();
}
