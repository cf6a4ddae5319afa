#pragma once
// The sizes both windows share (the FLTK one on Linux, the system's own on
// Windows), in pixels at 96 DPI: the main window and the setup dialog.

// The main window's client area: the logo at the left, the progress bar.
constexpr int kMainWidth = 519;
constexpr int kMainHeight = 72;

// The setup dialog keeps its first layout, with the field column moved
// right by kLabelRoom pixels: the two-line captions are wider in today's
// fonts than in the one the layout was drawn for.
constexpr int kLabelRoom = 30;
constexpr int kFieldX = 149 + kLabelRoom;
constexpr int kFieldW = 345 - kLabelRoom;
constexpr int kFieldH = 21;
constexpr int kLabelRight = 132 + kLabelRoom;
constexpr int kDialogW = 505;
constexpr int kDialogH = 202;
constexpr int kOkX = 416;
constexpr int kOkY = 161;  // the "Other settings in" line stands at the same height
constexpr int kOkW = 75;
constexpr int kOkH = 25;
