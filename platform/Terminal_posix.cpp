// The terminal of a POSIX system: what the progress line needs to know and do.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Platform.h"
#include "platform/TerminalProgress.h"

bool IsTerminal(int fd) { return isatty(fd) == 1; }

int TerminalColumns(int fd) {
  winsize ws {};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

void WriteToTerminal(int fd, const std::string& utf8) {
  size_t done = 0;
  while (done < utf8.size()) {
    const ssize_t n = write(fd, utf8.data() + done, utf8.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}
