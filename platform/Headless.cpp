#include "platform/Headless.h"

#include <iostream>

THeadlessPlatform::THeadlessPlatform() : THeadlessPlatform(std::cin, std::cerr, IsTerminal(0), 2) {}

THeadlessPlatform::THeadlessPlatform(std::istream& in, std::ostream& err, bool interactive, int progressFd)
    : in_(in), err_(err), interactive_(interactive), progress_(progressFd) {}

void THeadlessPlatform::Run(const std::function<void()>& startTimer) {
  // No window to show first, so the start delay would only cost time.
  struct TFinishLine {
    TTerminalProgress& progress;
    ~TFinishLine() { progress.Finish(); }
  } finishLine{progress_};
  startTimer();
}

void THeadlessPlatform::PrintLine(const std::string& text) {
  // A progress line being drawn must not swallow the message.
  progress_.Finish();
  // The texts of the message boxes break their lines with CR LF; a terminal
  // (or a text-mode stream on Windows, which adds the CR itself) wants LF.
  std::string lines;
  lines.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  err_ << lines << '\n';
  err_.flush();
}

void THeadlessPlatform::MessageBox(const std::string& text) { PrintLine(text); }

void THeadlessPlatform::ShowException(const std::string& message) { PrintLine(message); }

void THeadlessPlatform::ProgressChanged(const IProgressView& progress) { progress_.Update(progress); }

bool THeadlessPlatform::AskFolder(const std::string& label, std::string& folder) {
  err_ << label << " [" << folder << "]: ";
  err_.flush();
  std::string answer;
  if (!std::getline(in_, answer)) {
    err_ << '\n';
    err_.flush();
    return false;
  }
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  if (!answer.empty()) folder = answer;
  return true;
}

bool THeadlessPlatform::ShowSetupDialog(TSetupFolders& folders) {
  // Without a terminal nobody can answer: behave as if OK was pressed with
  // the folders shown.
  if (!interactive_) return true;
  progress_.Finish();
  err_ << "FirstRun Setup (Enter keeps the folder shown)\n"
       << "Other settings in " << folders.IniPath << '\n';
  TSetupFolders edited = folders;
  const bool ok = AskFolder("Directory with template files (sh_*.txt)", edited.Templates) &&
                  AskFolder("Directory of files from program Varno-2 (BASE)", edited.Base) &&
                  AskFolder("Directory of files from program Kestrin", edited.Files) &&
                  AskFolder("Root directory to writing HTML-files", edited.Www);
  // A cancelled dialog leaves the boxes as they were shown.
  if (ok) folders = edited;
  return ok;
}
