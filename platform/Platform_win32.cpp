// The program's place and its session on Windows.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Platform.h"
#include "platform/Win32Disk.h"

namespace {

// Messages on standard error are bytes like every other text of the
// program: no CR is put before each LF on the way out.
struct TBinaryStandardStreams {
  TBinaryStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
  }
} binaryStandardStreams;

std::wstring ModuleFileName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

// The program's path with "/" between names, as the rest of the program
// builds paths.
std::string ExePath() {
  const std::wstring wide = ModuleFileName();
  if (wide.empty()) return "varno_w.exe";
  std::string path = Cp1251PathFromWide(wide);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// A window is shown only on a desktop someone can see: a service, or a task
// that runs whether anyone is logged on or not, has an invisible window
// station. Wine has a desktop only on an X display.
bool DisplayAvailable() {
  HWINSTA station = GetProcessWindowStation();
  USEROBJECTFLAGS flags {};
  if (!station || !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr)) return false;
  if ((flags.dwFlags & WSF_VISIBLE) == 0) return false;
  if (UnderWine()) {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
  }
  return true;
}
