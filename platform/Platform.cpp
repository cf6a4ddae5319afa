#include "platform/Platform.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

std::string ExePath() {
  std::vector<char> buf(PATH_MAX + 1, '\0');
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "varno_w";
  std::string path(buf.data(), static_cast<size_t>(n));
  char real[PATH_MAX];
  if (realpath(path.c_str(), real)) return real;
  return path;
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) return path.substr(0, dot) + ext;
  return path + ext;
}

bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

bool IsTerminal(int fd) { return isatty(fd) == 1; }
