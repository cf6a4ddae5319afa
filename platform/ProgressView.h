#pragma once
// The progress bar as a view of it sees it: the window copies its picture,
// the terminal prints its text and percentage. The bar itself is a widget of
// a higher layer that implements this.
#include <string>

#include "platform/Bitmap.h"

class IProgressView {
 public:
  virtual ~IProgressView() = default;
  virtual bool Visible() const = 0;
  // The bar's own text (without the percentage).
  virtual const std::string& Text() const = 0;
  // The percentage the last painting showed.
  virtual int LastPercent() const = 0;
  // The last painted picture.
  virtual const TBitmap& Canvas() const = 0;
  // The window gives the bar its size and its font height in pixels.
  virtual void SetBounds(int width, int height) = 0;
  virtual void SetFontSize(int px) = 0;
};
