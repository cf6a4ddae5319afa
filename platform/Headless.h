#pragma once
// The platform without a window: used when no display is available or the
// build has no GUI. Nothing waits: message boxes go to standard error, the
// setup dialog asks on the terminal (or takes the shown folders when standard
// input is not a terminal), pauses are skipped and the progress bar becomes
// one self-rewriting line on a terminal.
#include <iosfwd>
#include <string>

#include "platform/Platform.h"
#include "platform/TerminalProgress.h"

class THeadlessPlatform : public IPlatform {
 public:
  // Talks to the process's standard input and standard error.
  THeadlessPlatform();
  // Talks to the given streams; interactive says whether the input is a
  // terminal (so the setup dialog asks) and progressFd where the progress
  // line goes.
  THeadlessPlatform(std::istream& in, std::ostream& err, bool interactive, int progressFd = 2);

  bool HasWindow() const override { return false; }
  void Run(const std::function<void()>& startTimer) override;
  void CloseMainWindow() override {}
  void ProcessMessages() override {}
  void Pause(int) override {}
  void MessageBox(const std::string& text) override;
  bool ShowSetupDialog(TSetupFolders& folders) override;
  void ShowException(const std::string& message) override;
  void ProgressChanged(const IProgressView& progress) override;

 private:
  // Asks for one folder; false when the input ended.
  bool AskFolder(const std::string& label, std::string& folder);
  void PrintLine(const std::string& text);

  std::istream& in_;
  std::ostream& err_;
  bool interactive_;
  TTerminalProgress progress_;
};
