#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/DisplayText.h"
#include "platform/Platform.h"
#include "platform/TerminalProgress.h"
#include "widgets/kvProgress.h"
#include "tests/SystemSupport.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#else
#include <fcntl.h>
#include <io.h>
#endif

namespace {

size_t Columns(const std::string& utf8) { return DisplayChars(utf8).size(); }

#ifndef _WIN32
// A pseudo-terminal: the progress writes to the slave side, the test reads
// what a terminal would receive from the master side.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (!name) return;
    slave_ = open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0) return;
    termios raw {};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);  // bytes arrive as written, no "\n" -> "\r\n"
    tcsetattr(slave_, TCSANOW, &raw);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool Ok() const { return master_ >= 0 && slave_ >= 0; }
  int Slave() const { return slave_; }
  void SetColumns(int columns) {
    winsize ws {};
    ws.ws_row = 24;
    ws.ws_col = static_cast<unsigned short>(columns);
    ioctl(slave_, TIOCSWINSZ, &ws);
  }
  // Everything written to the terminal since the last call, and nothing
  // else. The terminal passes bytes on asynchronously, so a marker byte is
  // written after them: a terminal keeps the order of writes, and reading up
  // to the marker waits exactly as long as the terminal takes, however busy
  // the machine. Fails after 30 s without the marker.
  std::string Written() {
    const char marker = '\0';  // never part of a progress line
    if (write(slave_, &marker, 1) != 1) {
      ADD_FAILURE() << "cannot write the marker to the terminal";
      return {};
    }
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      const size_t end = out.find(marker);
      if (end != std::string::npos) return out.substr(0, end);
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p {master_, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0 || !(p.revents & POLLIN)) break;
      char buf[4096];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    ADD_FAILURE() << "the terminal passed on no marker within 30 s; it passed on: " << out;
    return out;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};
#endif

// The terminal received exactly these bytes since the last look.
#define EXPECT_WRITTEN(bytes) EXPECT_EQ(pty.Written(), (bytes))

}  // namespace

TEST(TerminalProgress, LineFillsTheWidthWithTextBarAndPercent) {
  struct Case {
    const char* Text;
    int Percent, Columns;
    const char* Line;
  };
  const Case cases[] = {
      // 39 wide: 12 for the text, " [", 19 of bar, "] ", percent.
      {"PC-01", 40, 40, "PC-01        [#######------------]  40%"},
      {"", 100, 40, "             [###################] 100%"},
      {"a-much-longer-file-name", 0, 40, "a-much-lo... [-------------------]   0%"},
      {"tab\there", 5, 40, "tab?here     [-------------------]   5%"},
      {"x", 55, 10, " 55%     "},
  };
  for (const Case& c : cases) {
    const std::string line = ProgressLine(c.Text, c.Percent, c.Columns);
    EXPECT_EQ(line, c.Line);
    EXPECT_EQ(Columns(line), static_cast<size_t>(c.Columns - 1));
  }
  // Windows-1251 text is shown as its letters, one column each.
  const std::string cyr = ProgressLine("\xCA\xEE\xEC\xEF\xFC\xFE\xF2\xE5\xF0", 50, 40);
  EXPECT_EQ(cyr.substr(0, 18), "\xD0\x9A\xD0\xBE\xD0\xBC\xD0\xBF\xD1\x8C\xD1\x8E\xD1\x82\xD0\xB5\xD1\x80");
  EXPECT_EQ(Columns(cyr), 39u);
}

TEST(TerminalProgress, RewritesOneLineOnATerminalOnlyWhenItChanges) {
  SKIP_UNLESS_POSIX("a pseudo-terminal stands for the terminal");
#ifndef _WIN32
  PseudoTerminal pty;
  if (!pty.Ok()) GTEST_SKIP() << "no pseudo-terminal";
  pty.SetColumns(60);
  TkvProgress bar;
  bar.SetMax(4);
  bar.SetText("PC-01");
  TTerminalProgress view(pty.Slave());

  bar.SetPosition(1);
  view.Update(bar);
  EXPECT_WRITTEN("\r" + ProgressLine("PC-01", 25, 60));
  view.Update(bar);
  EXPECT_WRITTEN("") << "nothing changed";

  bar.SetText("PC-02");
  view.Update(bar);
  EXPECT_WRITTEN("\r" + ProgressLine("PC-02", 25, 60));

  pty.SetColumns(30);  // the width is asked for every time
  view.Update(bar);
  EXPECT_WRITTEN("\r" + ProgressLine("PC-02", 25, 30));
  EXPECT_EQ(Columns(ProgressLine("PC-02", 25, 30)), 29u);

  bar.SetVisible(false);
  view.Update(bar);
  EXPECT_WRITTEN("\r" + std::string(29, ' ') + "\r");  // a hidden bar is wiped
  view.Finish();
  EXPECT_WRITTEN("") << "no line left to end";

  bar.SetVisible(true);
  bar.SetPosition(4);
  view.Update(bar);
  EXPECT_WRITTEN("\r" + ProgressLine("PC-02", 100, 30));
  view.Finish();
  EXPECT_WRITTEN("\n");
  view.Finish();
  EXPECT_WRITTEN("");
#endif
}

TEST(TerminalProgress, WritesNothingWhenNotATerminal) {
  // The null device is a character device like a terminal (Windows's
  // _isatty says yes to NUL), yet no terminal.
  const int null = open(kPosixSystem ? "/dev/null" : "NUL", O_WRONLY);
  ASSERT_GE(null, 0);
  EXPECT_FALSE(IsTerminal(null));
  close(null);

  int fds[2];
  ASSERT_EQ(MakePipe(fds), 0);
  {
    TkvProgress bar;
    TTerminalProgress view(fds[1]);
    bar.SetPosition(30);
    view.Update(bar);
    bar.SetText("x");
    view.Update(bar);
    view.Finish();
  }
  close(fds[1]);
  char buf[16];
  EXPECT_EQ(read(fds[0], buf, sizeof buf), 0);
  close(fds[0]);
}

TEST(TerminalProgress, TextIsReadAsUtf8WhenWellFormedElseAsWindows1251) {
  struct Case {
    const char* Bytes;
    std::u32string Chars;
  };
  const Case cases[] = {
      {"PC-01", U"PC-01"},
      {"G\xC3\xBCnter", U"G\u00FCnter"},            // a UTF-8 file name
      {"\xCF\xCA-1", U"\u041F\u041A-1"},           // windows-1251 "ПК-1"
      {"\xC0\xAF", U"\u0410\u0407"},               // overlong UTF-8 is no UTF-8
      {"\xED\xA0\x80", U"\u043D\u00A0\u0402"},     // nor is a surrogate
      {"\xB9\x98", U"\u2116\uFFFD"},               // "№" and the unused byte
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayChars(c.Bytes), c.Chars) << c.Bytes;
}
