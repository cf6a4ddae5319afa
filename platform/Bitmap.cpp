/*
 * Clipped pixel work on a TBitmap: the constructor clamps negative sizes to zero, and FillRect and
 * Draw trim every write to the picture's bounds, so At is only reached with coordinates inside it.
 */
#include "platform/Bitmap.h"

#include <algorithm>

TBitmap::TBitmap(int width, int height, TColor fill)
    : Width(std::max(width, 0)), Height(std::max(height, 0)), Pixels(static_cast<size_t>(Width) * Height, fill) {}

void TBitmap::FillRect(int left, int top, int right, int bottom, TColor c) {
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min(right, Width), bottom = std::min(bottom, Height);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) At(x, y) = c;
  }
}

void TBitmap::Draw(int x, int y, const TBitmap& src, int width, int height) {
  // Limiting to src's size keeps src.At in range: width 50 on a 30-wide src copies 30 columns.
  width = std::min(width, src.Width), height = std::min(height, src.Height);
  for (int sy = 0; sy < height; ++sy) {
    const int ty = y + sy;
    if (ty < 0 || ty >= Height) continue;
    for (int sx = 0; sx < width; ++sx) {
      const int tx = x + sx;
      if (tx >= 0 && tx < Width) At(tx, ty) = src.At(sx, sy);
    }
  }
}
