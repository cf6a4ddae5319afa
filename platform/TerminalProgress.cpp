#include "platform/TerminalProgress.h"

#include <algorithm>
#include <cstdio>

#include "platform/DisplayText.h"
#include "platform/Platform.h"
#include "platform/ProgressView.h"

namespace {

// " [" + bar + "] " + "100%"
constexpr int kFrameWidth = 8;
// Below this the line holds the percentage only.
constexpr int kNarrowest = 16;

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The text cut or padded to exactly width characters.
std::u32string FitText(const std::string& text, int width) {
  std::u32string chars = DisplayChars(text);
  for (char32_t& c : chars) {
    if (IsControl(c)) c = U'?';
  }
  const size_t w = static_cast<size_t>(std::max(width, 0));
  if (chars.size() > w) chars = w > 3 ? chars.substr(0, w - 3) + U"..." : chars.substr(0, w);
  chars.resize(w, U' ');
  return chars;
}

}  // namespace

std::string ProgressLine(const std::string& text, int percent, int columns) {
  const int total = std::max(columns - 1, 1);
  percent = std::clamp(percent, 0, 100);
  char number[8];
  std::snprintf(number, sizeof number, "%3d%%", percent);
  if (total < kNarrowest) return Utf8Encode(FitText(number, total));
  // A fixed share for the text keeps the bar in place while the texts change.
  const int textWidth = (total - kFrameWidth) * 2 / 5;
  const int barWidth = total - kFrameWidth - textWidth;
  const int filled = percent * barWidth / 100;
  return Utf8Encode(FitText(text, textWidth)) + " [" + std::string(static_cast<size_t>(filled), '#') +
         std::string(static_cast<size_t>(barWidth - filled), '-') + "] " + number;
}

TTerminalProgress::TTerminalProgress(int fd) : fd_(fd), enabled_(IsTerminal(fd)) {}

void TTerminalProgress::Update(const IProgressView& progress) {
  if (!enabled_) return;
  if (!progress.Visible()) {
    // A hidden bar leaves no line behind.
    if (drawn_) Write("\r" + std::string(DisplayChars(last_).size(), ' ') + "\r");
    drawn_ = false;
    last_.clear();
    return;
  }
  const std::string line = ProgressLine(progress.Text(), progress.LastPercent(), TerminalColumns(fd_));
  if (drawn_ && line == last_) return;
  // Every line has the full width, so it covers all of the previous one.
  Write("\r" + line);
  drawn_ = true;
  last_ = line;
}

void TTerminalProgress::Finish() {
  if (!enabled_ || !drawn_) return;
  Write("\n");
  drawn_ = false;
  last_.clear();
}

// The display is a courtesy: a write that fails is dropped.
void TTerminalProgress::Write(const std::string& bytes) { WriteToTerminal(fd_, bytes); }
