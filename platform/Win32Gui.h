#pragma once
// The program's window on Windows (built only in the Windows build; the
// system's headers stay in the .cpp, whose macros would rename MessageBox).
// The program asks DisplayAvailable() first: a session without a visible
// desktop runs headless.
#include <memory>
#include <string>

#include "platform/Platform.h"

class IProgressView;

// The main window (caption, client area 519 x 72 at 96 DPI, centred, logo,
// progress bar), the setup dialog and the message boxes. Returns null when
// the main window cannot be created.
std::unique_ptr<IPlatform> CreateWin32Platform(IProgressView& progress, const std::string& caption);
