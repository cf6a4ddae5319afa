// The main window's picture, drawn in code so every build has the same one
// without an image file to ship.
#include "platform/Logo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

struct TRgb {
  double R, G, B;
};

// Linear blend: t = 0 gives a and t = 1 gives b, so t = 0.5 of black and white gives 127.5 in each
// channel.
TRgb Mix(TRgb a, TRgb b, double t) { return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t}; }

// Half-open on the right and bottom, so adjoining rectangles share no pixel.
bool InRect(double x, double y, double l, double t, double r, double b) { return x >= l && x < r && y >= t && y < b; }

bool InEllipse(double x, double y, double cx, double cy, double rx, double ry) {
  const double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1.0;
}

// The rectangles are tested innermost first (screen, then bezel and frame, neck, stand, keyboard),
// so the first match wins.
TRgb ComputerAt(double x, double y, bool& hit) {
  hit = true;
  const TRgb frame {70, 70, 80}, casing {200, 200, 205};
  if (InRect(x, y, 5, 5, 25, 19)) {
    // The screen: a page with lines of text.
    const bool textLine = static_cast<int>(y) % 3 == 0 && x >= 8 && x < 22 - (static_cast<int>(y) % 2) * 4;
    // Text lines fall on rows where int(y) % 3 is 0, and odd rows are four pixels shorter: y = 9
    // ends at x 18, y = 6 at x 22. The rest is a gradient over the 14 rows of the screen.
    return textLine ? TRgb {40, 90, 190} : Mix(TRgb {215, 235, 255}, TRgb {170, 205, 245}, (y - 5) / 14);
  }
  if (InRect(x, y, 3, 3, 27, 21)) return InRect(x, y, 4, 4, 26, 20) ? casing : frame;
  if (InRect(x, y, 13, 21, 17, 25)) return casing;
  if (InRect(x, y, 8, 25, 22, 28)) return InRect(x, y, 8, 25, 22, 26) ? casing : frame;
  if (InRect(x, y, 2, 29, 28, 33)) return InRect(x, y, 3, 30, 27, 32) ? TRgb {225, 225, 230} : frame;
  hit = false;
  return {};
}

TRgb ArrowAt(double x, double y, bool& hit) {
  const double cy = 17.5;
  const bool shaft = InRect(x, y, 31, cy - 3, 43, cy + 3);
  // The head is a triangle whose half-height shrinks to 0 at x 52: 8.55 at x 43, 1.9 at x 50.
  const bool head = x >= 43 && x < 52 && std::abs(y - cy) <= (52 - x) * 0.95;
  hit = shaft || head;
  return Mix(TRgb {255, 150, 30}, TRgb {220, 50, 20}, (x - 31) / 21);
}

TRgb GlobeAt(double x, double y, bool& hit) {
  const double cx = 68, cy = 17.5, r = 14.5;
  hit = InEllipse(x, y, cx, cy, r, r);
  if (!hit) return {};
  const double d = std::hypot(x - cx, y - cy);
  if (d > r - 1.1) return {20, 50, 120};
  const bool land = InEllipse(x, y, 63, 12, 6, 5) || InEllipse(x, y, 66, 22, 3.5, 6) ||
                    InEllipse(x, y, 75, 14, 4.5, 3.5) || InEllipse(x, y, 76, 25, 3, 2);
  const double nx = (x - cx) / r, ny = (y - cy) / r;
  const double rim = std::sqrt(std::max(0.0, 1 - ny * ny));
  // Meridians bend with the rim width at each row, so they curve like lines on a sphere.
  const bool meridian = std::abs(std::abs(nx) - 0.55 * rim) < 0.05 || std::abs(nx) < 0.04;
  const bool parallel = std::abs(std::abs(ny) - 0.5) < 0.05 || std::abs(ny) < 0.04;
  TRgb c = land ? TRgb {60, 170, 70} : TRgb {40, 120, 220};
  if (meridian || parallel) c = Mix(c, TRgb {255, 255, 255}, 0.55);
  // Light from the upper left.
  const double shade = 0.75 + 0.35 * std::max(0.0, 1 - std::hypot(nx + 0.4, ny + 0.4));
  return {std::min(255.0, c.R * shade), std::min(255.0, c.G * shade), std::min(255.0, c.B * shade)};
}

// Parts are tried as computer, arrow, globe; a point in none of them is white.
TRgb LogoAt(double x, double y) {
  bool hit = false;
  TRgb c = ComputerAt(x, y, hit);
  if (hit) return c;
  c = ArrowAt(x, y, hit);
  if (hit) return c;
  c = GlobeAt(x, y, hit);
  if (hit) return c;
  return {255, 255, 255};
}

}  // namespace

// Each pixel is the mean of 4 x 4 samples, for smooth edges.
TBitmap MakeLogo() {
  TBitmap logo(kLogoWidth, kLogoHeight);
  for (int y = 0; y < kLogoHeight; ++y) {
    for (int x = 0; x < kLogoWidth; ++x) {
      TRgb sum {0, 0, 0};
      // Samples sit at offsets 0.125, 0.375, 0.625 and 0.875 in both axes: s = 5 samples (x +
      // 0.375, y + 0.375).
      for (int s = 0; s < 16; ++s) {
        const TRgb c = LogoAt(x + (s % 4 + 0.5) / 4, y + (s / 4 + 0.5) / 4);
        sum = {sum.R + c.R, sum.G + c.G, sum.B + c.B};
      }
      logo.At(x, y) = RGBColor(static_cast<uint8_t>(std::lround(sum.R / 16)),
                               static_cast<uint8_t>(std::lround(sum.G / 16)),
                               static_cast<uint8_t>(std::lround(sum.B / 16)));
    }
  }
  return logo;
}
