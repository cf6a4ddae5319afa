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

// A standard handle that leads somewhere: a file, a pipe, a device or a
// console this process is attached to. A GUI-subsystem program started from
// a console has none, or the console's handles without being attached to it.
bool HasStandardHandle(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// Puts stream on the console device and its C descriptor on fd, where the
// rest of the program looks for it, in binary mode like the others.
void ReopenOnConsole(FILE* stream, const char* device, const char* mode, int fd, DWORD which) {
  if (!std::freopen(device, mode, stream)) return;
  if (_fileno(stream) != fd) _dup2(_fileno(stream), fd);
  SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
  if (fd == 0) return;
  _setmode(fd, _O_BINARY);
  if (fd == 2) std::setvbuf(stream, nullptr, _IONBF, 0);  // a message is out before the program goes on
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

void AttachParentConsole() {
  const bool in = HasStandardHandle(STD_INPUT_HANDLE);
  const bool out = HasStandardHandle(STD_OUTPUT_HANDLE);
  const bool err = HasStandardHandle(STD_ERROR_HANDLE);
  if ((in && out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!in) ReopenOnConsole(stdin, "CONIN$", "r", 0, STD_INPUT_HANDLE);
  if (!out) ReopenOnConsole(stdout, "CONOUT$", "w", 1, STD_OUTPUT_HANDLE);
  if (!err) ReopenOnConsole(stderr, "CONOUT$", "w", 2, STD_ERROR_HANDLE);
}
