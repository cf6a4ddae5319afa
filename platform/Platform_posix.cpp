// The program's place and its session on a POSIX system.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/Platform.h"

std::string ExePath() {
  std::vector<char> buf(PATH_MAX + 1, '\0');
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "varno_w";
  std::string path(buf.data(), static_cast<size_t>(n));
  char real[PATH_MAX];
  if (realpath(path.c_str(), real)) return real;
  return path;
}

bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// A POSIX program always has the standard streams its parent gave it.
void AttachParentConsole() {}
