#include "widgets/kvProgress.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/DisplayText.h"
#include "widgets/FontRaster.h"

namespace {

constexpr TColor kRgbMask = 0x00FFFFFF;

// Nearest integer, halves to the even neighbour (12.5 -> 12, 37.5 -> 38).
int RoundHalfEven(double v) {
  const double lower = std::floor(v);
  const double rest = v - lower;
  double r = lower;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(lower, 2.0) != 0.0)) r = lower + 1.0;
  return static_cast<int>(std::clamp(r, -2147483648.0, 2147483647.0));
}

// Draws straight lines the way a pen does: from the current point up to, but
// not including, the end point, which becomes the current point.
class TPen {
 public:
  TPen(TBitmap& bmp, int x, int y) : bmp_(bmp), x_(x), y_(y) {}
  void LineTo(int x, int y, TColor c) {
    const int dx = (x > x_) - (x < x_);
    const int dy = (y > y_) - (y < y_);
    while (x_ != x || y_ != y) {
      if (x_ >= 0 && y_ >= 0 && x_ < bmp_.Width && y_ < bmp_.Height) bmp_.At(x_, y_) = c;
      if (x_ != x) x_ += dx;
      if (y_ != y) y_ += dy;
    }
  }

 private:
  TBitmap& bmp_;
  int x_, y_;
};

}  // namespace

TkvProgress::TkvProgress() = default;
TkvProgress::~TkvProgress() = default;

TFontRaster& TkvProgress::Font() const {
  if (!font_) font_ = std::make_unique<TFontRaster>();
  font_->SetPixelSize(fontSize_);
  return *font_;
}

void TkvProgress::NotifyPainted() {
  if (OnPainted) OnPainted(*this);
}

// --- properties --------------------------------------------------------------

void TkvProgress::SetMin(int v) {
  if (v == min_) return;
  if (v >= max_) v = max_ - 1;
  min_ = v;
  if (position_ < min_) position_ = min_;
  forcePaint_ = false;
  Paint();
}

void TkvProgress::SetMax(int v) {
  if (v == max_) return;
  if (v <= min_) v = min_ + 1;
  max_ = v;
  if (position_ > max_) position_ = max_;
  forcePaint_ = false;
  Paint();
}

void TkvProgress::SetPosition(int v) {
  if (v == position_) return;
  position_ = std::clamp(v, min_, max_);
  forcePaint_ = false;
  Paint();
}

// The setters below change what is drawn, so each paints at once.
void TkvProgress::SetProgressColor(TColor c) {
  if (c == progressColor_) return;
  progressColor_ = c;
  Paint();
}

void TkvProgress::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  Paint();
}

void TkvProgress::SetFontColor(TColor c) {
  if (c == fontColor_) return;
  fontColor_ = c;
  Paint();
}

void TkvProgress::SetFontSize(int px) {
  if (px == fontSize_) return;
  fontSize_ = px;
  Paint();
}

void TkvProgress::SetText(const std::string& s) {
  if (s == text_) return;
  text_ = s;
  Paint();
}

void TkvProgress::SetTextAlign(TTextAlign a) {
  if (a == textAlign_) return;
  textAlign_ = a;
  Paint();
}

void TkvProgress::SetShowPosition(bool v) {
  if (v == showPosition_) return;
  showPosition_ = v;
  Paint();
}

void TkvProgress::SetShowPercent(bool v) {
  if (v == showPercent_) return;
  showPercent_ = v;
  Paint();
}

// These change the room the bar takes, so the size follows the pictures first.
void TkvProgress::SetDrawStyle(TDrawStyle s) {
  if (s == drawStyle_) return;
  drawStyle_ = s;
  ApplyAutoSize();
  Paint();
}

void TkvProgress::SetCtl3D(bool v) {
  if (v == ctl3D_) return;
  ctl3D_ = v;
  ApplyAutoSize();
  Paint();
}

void TkvProgress::SetIndent(int v) {
  if (v == indent_) return;
  indent_ = v;
  ApplyAutoSize();
  Paint();
}

void TkvProgress::SetBorderStyle(TBorderStyle s) {
  if (s == borderStyle_) return;
  borderStyle_ = s;
  ApplyAutoSize();
  Paint();
}

// Pictures are copied every time: there is no cheap way to tell them equal.
void TkvProgress::SetEmptyPicture(const TBitmap& b) {
  emptyPicture_ = b;
  ApplyAutoSize();
  Paint();
}

void TkvProgress::SetFullPicture(const TBitmap& b) {
  fullPicture_ = b;
  ApplyAutoSize();
  Paint();
}

void TkvProgress::SetAutoSize(bool v) {
  if (v == autoSize_) return;
  autoSize_ = v;
  ApplyAutoSize();
}

// Showing the control paints it, as a window system does for a window that
// appears; hiding only tells the owner, who then stops showing it.
void TkvProgress::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  if (visible_) {
    Paint();
  } else {
    NotifyPainted();
  }
}

void TkvProgress::SetBounds(int w, int h) {
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  Paint();
}

void TkvProgress::ApplyAutoSize() {
  if (!autoSize_ || drawStyle_ != dsBitmap || !HasBothPictures()) return;
  const int room = 2 * Offset();
  width_ = std::max(emptyPicture_.Width, fullPicture_.Width) + room;
  height_ = std::max(emptyPicture_.Height, fullPicture_.Height) + room;
}

int TkvProgress::BorderWidth() const {
  switch (borderStyle_) {
    case bsNone: return 0;
    case bsShallow: return 1;
    case bsDeep: return ctl3D_ ? 2 : 1;
  }
  return 0;
}

TColor TkvProgress::KeyColor(TColor background, TColor bar) {
  TColor key = RGBColor(128, 0, 0);
  // Two colours can rule out at most two of the three candidates.
  for (int i = 0; i < 2 && (key == (background & kRgbMask) || key == (bar & kRgbMask)); ++i) key <<= 8;
  return key;
}

// --- painting ----------------------------------------------------------------

std::string TkvProgress::MakeText(int percent) const {
  std::string text;
  if (OnGetText) {
    OnGetText(position_, percent, text);
    return text;
  }
  // Made for every report of a run: the number by to_chars, as printf's
  // "%d" (and "%d%%") would write it.
  char number[32];
  char* end = number;
  if (showPosition_) {
    end = std::to_chars(number, number + sizeof number - 1, showPercent_ ? percent : position_).ptr;
    if (showPercent_) *end++ = '%';
  }
  const std::string_view shown(number, static_cast<size_t>(end - number));
  if (text_.empty()) return std::string(shown);
  text.reserve(text_.size() + 3 + shown.size());
  return text.append(text_).append("   ").append(shown);
}

int TkvProgress::TextLeft(int barWidth, int textWidth) const {
  switch (textAlign_) {
    case taCenter: return (width_ - textWidth) / 2;
    case taLeft: return 4;
    case taRight: return width_ - textWidth - 4;
    case taFlat: return std::max((barWidth - textWidth) / 2, 4) + indent_;
  }
  return 4;
}

void TkvProgress::DrawBar(TBitmap& bmp, int barWidth) const {
  const int offset = Offset();
  if (barWidth > 0) bmp.FillRect(offset, offset, barWidth + offset, height_ - offset, progressColor_);
}

void TkvProgress::DrawText(TBitmap& bmp, const std::u32string& text, int x, int y, TColor c) const {
  if (text.empty() || bmp.Empty()) return;
  std::vector<uint8_t> mask(bmp.Pixels.size(), 0);
  Font().Render(text, x, y, bmp.Width, bmp.Height, mask);
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i]) bmp.Pixels[i] = c;
  }
}

// The text is drawn once in a key colour that occurs nowhere else, then
// recoloured pixel by pixel: background colour over the bar, font colour
// beside it.
void TkvProgress::DrawInverted(TBitmap& bmp, int barWidth, const std::u32string& text, int x, int y) const {
  const TColor key = KeyColor(color_, progressColor_);
  TBitmap keyed(bmp.Width, bmp.Height, color_);
  DrawBar(keyed, barWidth);
  DrawText(keyed, text, x, y, key);
  const int split = std::clamp(barWidth + Offset(), 0, bmp.Width);
  for (int py = 0; py < bmp.Height; ++py) {
    for (int px = 0; px < bmp.Width; ++px) {
      const TColor c = keyed.At(px, py);
      bmp.At(px, py) = (c & kRgbMask) != key ? c : px < split ? color_ : fontColor_;
    }
  }
}

void TkvProgress::DrawPictures(TBitmap& bmp, double done, double span) const {
  if (!HasBothPictures()) {
    DrawText(bmp, DisplayChars("Empty or full bitmap not specified"), 2, 2, fontColor_);
    return;
  }
  const int offset = Offset();
  bmp.Draw(offset, offset, emptyPicture_, emptyPicture_.Width, emptyPicture_.Height);
  const int fullWidth = PictureBarWidth(done, span);
  if (fullWidth > 0) bmp.Draw(offset, offset, fullPicture_, fullWidth, fullPicture_.Height);
}

int TkvProgress::PictureBarWidth(double done, double span) const {
  return RoundHalfEven(fullPicture_.Width * done / span);
}

void TkvProgress::DrawBorder(TBitmap& bmp) const {
  if (borderStyle_ == bsNone) return;
  const int w = width_, h = height_;
  if (!ctl3D_) {
    TPen pen(bmp, 0, 0);
    pen.LineTo(w - 1, 0, clBlack);
    pen.LineTo(w - 1, h - 1, clBlack);
    pen.LineTo(0, h - 1, clBlack);
    pen.LineTo(0, 0, clBlack);
    return;
  }
  TPen outer(bmp, 0, h - 1);
  outer.LineTo(0, 0, clBtnShadow);
  outer.LineTo(w - 1, 0, clBtnShadow);
  outer.LineTo(w - 1, h - 1, clBtnHighlight);
  outer.LineTo(0, h - 1, clBtnHighlight);
  if (borderStyle_ != bsDeep) return;
  TPen inner(bmp, 1, h - 2);
  inner.LineTo(1, 1, cl3DDkShadow);
  inner.LineTo(w - 2, 1, cl3DDkShadow);
  inner.LineTo(w - 2, h - 2, clBtnFace);
  inner.LineTo(1, h - 2, clBtnFace);
}

void TkvProgress::Paint() {
  const double span = static_cast<double>(max_) - min_;
  const double done = static_cast<double>(position_) - min_;
  const int percent = RoundHalfEven(done / span * 100);
  const int barWidth = RoundHalfEven(done / span * (width_ - 2 * indent_ - 2 * BorderWidth()));
  // A change of Min, Max or Position that the eye could not see is not drawn.
  if (!forcePaint_) {
    forcePaint_ = true;
    if (percent == lastPercent_ && barWidth == lastBarWidth_) return;
  }
  lastPercent_ = percent;
  // The picture style measures its bar on the full picture.
  lastBarWidth_ = drawStyle_ == dsBitmap && HasBothPictures() ? PictureBarWidth(done, span) : barWidth;
  shownText_ = MakeText(percent);
  painted_ = {done, span, barWidth, width_, height_};
  canvasStale_ = true;
  ++paintCount_;
  NotifyPainted();
}

// Pixels are drawn only when someone looks at them: a run without a window
// repaints the bar for every report but never shows it.
const TBitmap& TkvProgress::Canvas() const {
  if (canvasStale_) {
    canvas_ = Rasterize();
    canvasStale_ = false;
  }
  return canvas_;
}

TBitmap TkvProgress::Rasterize() const {
  const TPainted& p = painted_;
  TBitmap bmp(p.width, p.height, color_);
  const std::u32string chars = DisplayChars(shownText_);
  int x = 0, y = 0;
  if (!chars.empty()) {
    x = TextLeft(p.barWidth, Font().TextWidth(chars));
    y = (p.height - Font().TextHeight()) / 2;
  }
  switch (drawStyle_) {
    case dsNormal:
      DrawBar(bmp, p.barWidth);
      DrawText(bmp, chars, x, y, fontColor_);
      break;
    case dsInvert:
      DrawInverted(bmp, p.barWidth, chars, x, y);
      break;
    case dsBitmap:
      DrawPictures(bmp, p.done, p.span);
      break;
  }
  DrawBorder(bmp);
  return bmp;
}
