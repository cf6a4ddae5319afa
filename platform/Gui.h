#pragma once
// The FLTK side of the platform layer (built only when FLTK is found; the
// program checks for a display before the first toolkit call).
#include <functional>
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

// What to do when the X server goes away while the window is up: handler
// reports the loss and returns the exit status to end with. The process then
// ends at once with that status, without destructors or exit handlers, since
// Xlib ends it anyway as soon as its I/O error handler returns. Without a
// handler the loss is one line on standard error and the status is 1.
void SetDisplayLostHandler(std::function<int()> handler);

// The main window (caption, 519 x 72, centred, logo, progress bar), the setup
// dialog and message boxes. Once the window platform exists, message boxes
// go to standard error after the display was lost.
std::unique_ptr<IPlatform> CreateFltkPlatform(IProgressView& progress, const std::string& caption);
