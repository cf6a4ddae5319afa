#pragma once
// The FLTK side of the platform layer (built only when FLTK is found; the
// program checks for a display before the first toolkit call).
#include <memory>
#include <string>

#include "platform/Platform.h"

class IProgressView;

// Why the window cannot be shown in this session, or "" when it can. FLTK 1.3
// speaks only X11, and it ends the process when its display cannot be
// opened, so this is asked before the first toolkit call: a Wayland session
// without X11, or an X display that does not open. The display opened here
// stays open until CreateFltkPlatform has opened its own.
std::string WindowDisplayProblem();

// The main window (caption, 519 x 72, centred, logo, progress bar), the setup
// dialog and message boxes.
std::unique_ptr<IPlatform> CreateFltkPlatform(IProgressView& progress, const std::string& caption);
