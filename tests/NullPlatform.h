#pragma once
// The platform of the tests: no window, nothing shown, nothing waited for.
// It records what the program showed and answers the setup dialog as told;
// hooks let a test act when the program lets the window repaint.
#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/ProgressView.h"

class TNullPlatform : public IPlatform {
 public:
  std::vector<std::string> Messages;
  std::vector<std::string> Exceptions;
  std::vector<TSetupFolders> ShownDialogs;  // the folders as the dialog showed them
  std::vector<int> Pauses;
  bool DialogAnswer = true;
  bool Window = false;  // stands for a platform with a window (where errors show in the box with version and step)
  bool Closed = false;
  // Called at every ProcessMessages; may throw to stand for a failing step.
  std::function<void()> OnProcessMessages;
  // Called whenever the progress bar changed.
  std::function<void(const IProgressView&)> OnProgress;

  bool HasWindow() const override { return Window; }
  void Run(const std::function<void()>& startTimer) override { startTimer(); }
  void CloseMainWindow() override { Closed = true; }
  void ProcessMessages() override {
    if (OnProcessMessages) OnProcessMessages();
  }
  void Pause(int ms) override { Pauses.push_back(ms); }
  void MessageBox(const std::string& text) override { Messages.push_back(text); }
  bool ShowSetupDialog(TSetupFolders& folders) override {
    ShownDialogs.push_back(folders);
    return DialogAnswer;
  }
  void ShowException(const std::string& message) override { Exceptions.push_back(message); }
  void ProgressChanged(const IProgressView& progress) override {
    if (OnProgress) OnProgress(progress);
  }
};
