#pragma once
// Text drawn with a real font (DejaVu Sans, found through fontconfig) as exact
// one-bit pixels: no antialiasing, so every pixel of a text has exactly the
// colour it is drawn in and a colour can be swapped pixel by pixel afterwards.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TFontRaster {
 public:
  TFontRaster();
  ~TFontRaster();
  TFontRaster(const TFontRaster&) = delete;
  TFontRaster& operator=(const TFontRaster&) = delete;

  // Height of the em square in pixels.
  void SetPixelSize(int px);
  // True when a font file could be loaded (loaded on first use).
  bool Ready();
  // Sum of the characters' advances, in pixels.
  int TextWidth(const std::u32string& text);
  // Ascent plus descent, in pixels: the height of a line of text.
  int TextHeight();
  // Sets to 1 every element of mask (width x height, row-major) that a pixel
  // of the text covers, the text's box starting at (x, y); clipped.
  void Render(const std::u32string& text, int x, int y, int width, int height, std::vector<uint8_t>& mask);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

// The font file used for texts: fontconfig's match for "DejaVu Sans", else
// the usual DejaVu path; empty when neither can be read.
std::string TextFontPath();
