#pragma once
// The progress bar as one self-rewriting line on a terminal (text, bar,
// percentage), used when there is no window. Draws nothing unless the stream
// is a terminal.
#include <string>

class IProgressView;

class TTerminalProgress {
 public:
  explicit TTerminalProgress(int fd = 2);
  // Redraws the line when the shown text, percentage or visibility changed.
  void Update(const IProgressView& progress);
  // Ends the line (moves to a fresh line) if one was drawn.
  void Finish();

 private:
  void Write(const std::string& bytes);

  int fd_;
  bool enabled_;
  bool drawn_ = false;
  std::string last_;
};

// The line for a terminal of the given width: the text, a bar of '#' and '-'
// in brackets and the percentage, exactly columns - 1 characters wide (the
// last column stays free so the terminal never wraps). UTF-8; control
// characters of the text are shown as '?'.
std::string ProgressLine(const std::string& text, int percent, int columns);
// Width of the terminal on fd, 80 when it cannot be told.
int TerminalColumns(int fd);
// Writes UTF-8 text to the terminal on fd, as far as it goes.
void WriteToTerminal(int fd, const std::string& utf8);
