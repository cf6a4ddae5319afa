#pragma once
// The FLTK side of the platform layer (built only when FLTK is found; the
// program checks for a display before the first toolkit call).
#include <memory>
#include <string>

#include "platform/Platform.h"

class IProgressView;

// The main window (caption, 519 x 72, centred, logo, progress bar), the setup
// dialog and message boxes.
std::unique_ptr<IPlatform> CreateFltkPlatform(IProgressView& progress, const std::string& caption);
