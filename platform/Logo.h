#pragma once
// The picture at the left of the main window: a computer, an arrow and a
// globe (a computer turning into a web site), 84 x 35 pixels.
#include "platform/Bitmap.h"

constexpr int kLogoWidth = 84;
constexpr int kLogoHeight = 35;

TBitmap MakeLogo();
