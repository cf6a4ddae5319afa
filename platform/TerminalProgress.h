#pragma once
// The progress bar as one self-rewriting line on a terminal (text, bar,
// percentage), used when there is no window. Draws nothing unless the stream
// is a terminal.
#include <string>

class TkvProgress;

class TTerminalProgress {
 public:
  explicit TTerminalProgress(int fd = 2);
  // Redraws the line when the shown text, percentage or visibility changed.
  void Update(const TkvProgress& progress);
  // Ends the line (moves to a fresh line) if one was drawn.
  void Finish();

 private:
  int fd_;
  bool enabled_;
  bool drawn_ = false;
  std::string last_;
};
