#pragma once
// The progress bar control of the main window. It keeps its properties,
// paints itself into an off-screen RGB bitmap of its own (no display needed)
// and tells its owner after every painting through OnPainted.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/ProgressView.h"

constexpr TColor clBlack = RGBColor(0, 0, 0);
constexpr TColor clWhite = RGBColor(255, 255, 255);
constexpr TColor clBlue = RGBColor(0, 0, 255);
constexpr TColor clRed = RGBColor(255, 0, 0);
// System colours as this program draws them.
constexpr TColor clHighlight = RGBColor(0, 120, 215);
constexpr TColor clBtnFace = RGBColor(240, 240, 240);
constexpr TColor clBtnShadow = RGBColor(160, 160, 160);
constexpr TColor clBtnHighlight = RGBColor(255, 255, 255);
constexpr TColor cl3DDkShadow = RGBColor(105, 105, 105);
// The yellow of the page phases.
constexpr TColor clSortYellow = RGBColor(253, 223, 53);

enum TBorderStyle { bsNone, bsShallow, bsDeep };
enum TTextAlign { taCenter, taLeft, taRight, taFlat };
enum TDrawStyle { dsNormal, dsInvert, dsBitmap };

class TFontRaster;

class TkvProgress : public IProgressView {
 public:
  using TGetTextEvent = std::function<void(int position, int percent, std::string& text)>;

  TkvProgress();
  ~TkvProgress() override;

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  void SetMin(int v);
  void SetMax(int v);
  void SetPosition(int v);

  TColor ProgressColor() const { return progressColor_; }
  void SetProgressColor(TColor c);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  TColor FontColor() const { return fontColor_; }
  void SetFontColor(TColor c);
  const std::string& Text() const override { return text_; }
  void SetText(const std::string& s);

  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle s);
  TTextAlign TextAlign() const { return textAlign_; }
  void SetTextAlign(TTextAlign a);
  TDrawStyle DrawStyle() const { return drawStyle_; }
  void SetDrawStyle(TDrawStyle s);
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool v);
  int Indent() const { return indent_; }
  void SetIndent(int v);
  bool ShowPosition() const { return showPosition_; }
  void SetShowPosition(bool v);
  bool ShowPercent() const { return showPercent_; }
  void SetShowPercent(bool v);
  const TBitmap& EmptyPicture() const { return emptyPicture_; }
  void SetEmptyPicture(const TBitmap& b);
  const TBitmap& FullPicture() const { return fullPicture_; }
  void SetFullPicture(const TBitmap& b);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  bool Visible() const override { return visible_; }
  void SetVisible(bool v);
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int width, int height) override;
  // Font height in pixels for the text (the control's font).
  int FontSize() const { return fontSize_; }
  void SetFontSize(int px) override;

  TGetTextEvent OnGetText;
  // Called after every painting that drew (skipped repaints do not call it)
  // and after visibility changes.
  std::function<void(const TkvProgress&)> OnPainted;

  // The last painted picture.
  const TBitmap& Canvas() const override;
  // The text the last painting showed (also used by the terminal view).
  const std::string& ShownText() const { return shownText_; }
  int LastPercent() const override { return lastPercent_; }
  int LastBarWidth() const { return lastBarWidth_; }
  // Number of paintings that drew; lets tests see skipped repaints.
  int PaintCount() const { return paintCount_; }

  void Paint();

  // The colour the inverted text is first drawn in: red 128, moved on to
  // green and then blue while it equals the background or the bar colour.
  static TColor KeyColor(TColor background, TColor bar);

 private:
  void ApplyAutoSize();
  int BorderWidth() const;
  int Offset() const { return indent_ + BorderWidth(); }
  bool HasBothPictures() const { return !emptyPicture_.Empty() && !fullPicture_.Empty(); }
  std::string MakeText(int percent) const;
  int TextLeft(int barWidth, int textWidth) const;
  void DrawBar(TBitmap& bmp, int barWidth) const;
  void DrawText(TBitmap& bmp, const std::u32string& text, int x, int y, TColor c) const;
  void DrawInverted(TBitmap& bmp, int barWidth, const std::u32string& text, int x, int y) const;
  void DrawPictures(TBitmap& bmp, double done, double span) const;
  TBitmap Rasterize() const;
  int PictureBarWidth(double done, double span) const;
  void DrawBorder(TBitmap& bmp) const;
  void NotifyPainted();
  TFontRaster& Font() const;

  int min_ = 0, max_ = 100, position_ = 0;
  TColor progressColor_ = clHighlight;
  TColor color_ = clBtnFace;
  TColor fontColor_ = clBlack;
  std::string text_;
  TBorderStyle borderStyle_ = bsShallow;
  TTextAlign textAlign_ = taCenter;
  TDrawStyle drawStyle_ = dsInvert;
  bool ctl3D_ = true;
  int indent_ = 0;
  bool showPosition_ = true;
  bool showPercent_ = true;
  TBitmap emptyPicture_, fullPicture_;
  bool autoSize_ = false;
  bool visible_ = true;
  int width_ = 150, height_ = 19;
  int fontSize_ = 13;

  int lastPercent_ = 0;
  int lastBarWidth_ = 0;
  bool forcePaint_ = true;
  int paintCount_ = 0;
  std::string shownText_;
  // What the last painting showed, drawn into canvas_ on first look.
  struct TPainted {
    double done = 0, span = 1;
    int barWidth = 0, width = 0, height = 0;
  };
  TPainted painted_;
  mutable bool canvasStale_ = false;
  mutable TBitmap canvas_;
  mutable std::unique_ptr<TFontRaster> font_;
};
