#pragma once
// A plain RGB picture as the window shows it: width x height pixels,
// row-major, one TColor each.
#include <cstddef>
#include <cstdint>
#include <vector>

// A colour as 0x00BBGGRR (red in the low byte).
using TColor = uint32_t;
constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

struct TBitmap {
  int Width = 0;
  int Height = 0;
  std::vector<TColor> Pixels;
  TBitmap() = default;
  TBitmap(int width, int height, TColor fill = 0);
  bool Empty() const { return Width <= 0 || Height <= 0; }
  TColor At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
  TColor& At(int x, int y) { return Pixels[static_cast<size_t>(y) * Width + x]; }
  // Fills [left, right) x [top, bottom), clipped to the picture.
  void FillRect(int left, int top, int right, int bottom, TColor c);
  // Copies the part [0, width) x [0, height) of src to (x, y), clipped.
  void Draw(int x, int y, const TBitmap& src, int width, int height);
};
