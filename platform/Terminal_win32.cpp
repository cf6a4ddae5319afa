// The console of Windows: what the progress line needs to know and do.
#include <windows.h>

#include <io.h>

#include <string>

#include "platform/DisplayText.h"
#include "platform/Platform.h"
#include "platform/TerminalProgress.h"

namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

}  // namespace

// _isatty is true for NUL and every other character device too; only a
// console has a console mode.
bool IsTerminal(int fd) { return IsConsole(HandleOf(fd)); }

int TerminalColumns(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info {};
  if (GetConsoleScreenBufferInfo(HandleOf(fd), &info) && info.srWindow.Right > info.srWindow.Left)
    return info.srWindow.Right - info.srWindow.Left + 1;
  return 80;
}

// A console shows UTF-16 whatever its code page; anything else gets the
// UTF-8 bytes.
void WriteToTerminal(int fd, const std::string& utf8) {
  const HANDLE h = HandleOf(fd);
  if (IsConsole(h)) {
    std::wstring wide;
    for (char32_t c : DisplayChars(utf8)) {
      if (c >= 0x10000) {
        wide += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
        wide += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        wide += static_cast<wchar_t>(c);
      }
    }
    DWORD written = 0;
    WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  size_t done = 0;
  while (done < utf8.size()) {
    DWORD written = 0;
    if (!WriteFile(h, utf8.data() + done, static_cast<DWORD>(utf8.size() - done), &written, nullptr) || written == 0)
      return;
    done += written;
  }
}
