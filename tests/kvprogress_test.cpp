/*
 * Drives TkvProgress through its setters and checks what it paints on its canvas bitmap, what text
 * it shows and when it repaints. BoxOf and CountOf locate pixels of one colour, so the checks read
 * colours rather than drawing calls. Tests that depend on rendered glyphs skip themselves when no
 * font is available. The WindowBar fixture sets up a 433 x 32 blue-on-white bar with a deep
 * border. Setters repaint at once, so a test can read the canvas directly after the setter whose
 * effect it checks.
 */
#include <gtest/gtest.h>

#include <optional>

#include "widgets/FontRaster.h"
#include "widgets/kvProgress.h"

namespace {

struct TBox {
  int Left, Top, Right, Bottom;  // Right and Bottom exclusive
};

// Returns the smallest box holding every pixel of colour c, or no value when the colour is absent,
// which the tests use to assert that nothing was drawn.
std::optional<TBox> BoxOf(const TBitmap& b, TColor c) {
  std::optional<TBox> box;
  for (int y = 0; y < b.Height; ++y) {
    for (int x = 0; x < b.Width; ++x) {
      if (b.At(x, y) != c) continue;
      if (!box) box = TBox{x, y, x + 1, y + 1};
      box->Left = std::min(box->Left, x), box->Top = std::min(box->Top, y);
      box->Right = std::max(box->Right, x + 1), box->Bottom = std::max(box->Bottom, y + 1);
    }
  }
  return box;
}

// Counts pixels of colour c over all rows in columns from left up to right, exclusive. The range
// is clipped to the bitmap, so callers may pass wide bounds such as 0 to c.Width.
int CountOf(const TBitmap& b, TColor c, int left, int right) {
  int n = 0;
  for (int y = 0; y < b.Height; ++y) {
    for (int x = std::max(left, 0); x < std::min(right, b.Width); ++x) n += b.At(x, y) == c;
  }
  return n;
}

TBitmap Solid(int w, int h, TColor c) { return TBitmap(w, h, c); }

// Guards the tests whose checks need glyph pixels; without a font path or a ready rasteriser no
// text would appear.
#define SKIP_WITHOUT_FONT()                                          \
  if (TextFontPath().empty() || !TFontRaster().Ready()) {            \
    GTEST_SKIP() << "no font for texts on this machine";             \
  }

// The bar as the main window has it: blue on white, deep 3-D border.
struct WindowBar : ::testing::Test {
  TkvProgress bar;
  void SetUp() override {
    bar.SetBounds(433, 32);
    bar.SetProgressColor(clBlue);
    bar.SetColor(clWhite);
    bar.SetBorderStyle(bsDeep);
    bar.SetTextAlign(taFlat);
    bar.SetFontSize(17);
  }
};

}  // namespace

TEST(kvProgress, StartsWithTheDocumentedValues) {
  TkvProgress p;
  EXPECT_EQ(p.Min(), 0);
  EXPECT_EQ(p.Max(), 100);
  EXPECT_EQ(p.Position(), 0);
  EXPECT_EQ(p.ProgressColor(), clHighlight);
  EXPECT_EQ(p.Color(), clBtnFace);
  EXPECT_EQ(p.BorderStyle(), bsShallow);
  EXPECT_EQ(p.TextAlign(), taCenter);
  EXPECT_EQ(p.DrawStyle(), dsInvert);
  EXPECT_TRUE(p.Ctl3D() && p.ShowPosition() && p.ShowPercent() && p.Visible());
  EXPECT_FALSE(p.AutoSize());
  EXPECT_EQ(p.Width(), 150);
  EXPECT_EQ(p.Height(), 19);
  EXPECT_EQ(p.LastPercent(), 0);
  EXPECT_EQ(p.LastBarWidth(), 0);
}

TEST(kvProgress, PercentRoundsHalvesToEven) {
  struct Case {
    int Max, Position;
    const char* Shown;
  };
  const Case cases[] = {
      {8, 1, "12%"},     // 12.5
      {8, 3, "38%"},     // 37.5
      {100, 150, "100%"},  // limited to Max
      {200, 1, "0%"},    // 0.5
      {200, 3, "2%"},    // 1.5
      {3, 1, "33%"},
  };
  // Percent rounds halves to even: 12.5 -> 12 but 37.5 -> 38, and 0.5 -> 0 but 1.5 -> 2. A
  // Position above Max counts as Max.
  for (const Case& c : cases) {
    TkvProgress p;
    p.SetMax(c.Max);
    p.SetPosition(c.Position);
    p.SetText("x");  // a text change always paints
    // Clearing the text paints again, so ShownText reflects the current position even if the
    // position change was skipped, and it leaves the percent standing alone.
    p.SetText("");
    EXPECT_EQ(p.ShownText(), c.Shown) << c.Max << " " << c.Position;
  }
}

TEST(kvProgress, LimitsKeepMaxAboveMinAndPositionBetween) {
  TkvProgress p;
  p.SetPosition(50);
  p.SetMax(0);  // at Min
  // A Max at or below Min becomes Min + 1, and Position is clamped into the new range, so 50 -> 1.
  EXPECT_EQ(p.Max(), 1);
  EXPECT_EQ(p.Position(), 1);
  p.SetMin(-10);
  p.SetMax(-20);  // below Min
  // -20 is below Min -10, so Max becomes -9 and Position follows it.
  EXPECT_EQ(p.Max(), -9);
  EXPECT_EQ(p.Position(), -9);
  p.SetMin(5);  // at or above Max
  // A Min at or above Max is refused, and the old Min stays.
  EXPECT_EQ(p.Min(), -10);
  p.SetPosition(-100);
  // Positions below Min are raised to Min.
  EXPECT_EQ(p.Position(), -10);
  p.SetMin(-9);
  // -9 equals Max, so it is refused just like the 5.
  EXPECT_EQ(p.Min(), -10) << "Min -9 equals Max - 1 only by accident here";
}

TEST(kvProgress, BarCoversWidthTimesFractionAfterTheOffset) {
  struct Case {
    TBorderStyle Border;
    bool Ctl3D;
    int Indent, Position, Max, BarWidth;
  };
  const Case cases[] = {
      {bsShallow, true, 0, 1, 8, 18},  // 148 / 8 = 18.5 -> 18
      {bsDeep, true, 3, 1, 2, 70},     // (150 - 6 - 4) / 2
      {bsDeep, false, 0, 1, 4, 37},    // 148 / 4
      {bsNone, true, 0, 100, 100, 150},
  };
  for (const Case& c : cases) {
    TkvProgress p;
    p.SetDrawStyle(dsNormal);
    p.SetShowPosition(false);
    p.SetBorderStyle(c.Border);
    p.SetCtl3D(c.Ctl3D);
    p.SetIndent(c.Indent);
    p.SetMax(c.Max);
    p.SetPosition(c.Position);
    ASSERT_EQ(p.LastBarWidth(), c.BarWidth);
    // Border width in pixels: none 0, shallow 1, deep 2 with Ctl3D and 1 without, matching the
    // room used in the cases above.
    const int border = c.Border == bsNone ? 0 : c.Border == bsShallow ? 1 : c.Ctl3D ? 2 : 1;
    const int offset = c.Indent + border;
    const auto box = BoxOf(p.Canvas(), p.ProgressColor());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Left, offset);
    EXPECT_EQ(box->Top, offset);
    // A full bar is clipped at the inner edge of the right border, so in the bsNone case it ends
    // at the canvas width, 150.
    EXPECT_EQ(box->Right, std::min(c.BarWidth + offset, p.Width() - border));
    EXPECT_EQ(box->Bottom, p.Height() - offset);
    EXPECT_EQ(p.Canvas().At(p.Width() / 2 + c.BarWidth / 2 + offset, p.Height() / 2) == p.Color(),
              c.BarWidth < p.Width() - 2 * offset);
  }
}

TEST(kvProgress, KeyColourAvoidsBackgroundAndBar) {
  // The key colour is the first of dark red, dark green and dark blue that equals neither the
  // background nor the bar colour. The four calls cover each skip.
  EXPECT_EQ(TkvProgress::KeyColor(clWhite, clBlue), RGBColor(128, 0, 0));
  EXPECT_EQ(TkvProgress::KeyColor(RGBColor(128, 0, 0), clBlue), RGBColor(0, 128, 0));
  EXPECT_EQ(TkvProgress::KeyColor(clBlue, RGBColor(128, 0, 0)), RGBColor(0, 128, 0));
  EXPECT_EQ(TkvProgress::KeyColor(RGBColor(128, 0, 0), RGBColor(0, 128, 0)), RGBColor(0, 0, 128));
}

TEST_F(WindowBar, InvertedTextTakesBackgroundColourOverTheBar) {
  SKIP_WITHOUT_FONT();
  // A dark red background: the key colour must move to green, or the whole
  // background would turn into text colour.
  const TColor darkRed = RGBColor(128, 0, 0);
  bar.SetColor(darkRed);
  bar.SetFontColor(clBlack);
  bar.SetTextAlign(taCenter);
  bar.SetText("Sort ..");
  bar.SetPosition(40);
  EXPECT_EQ(bar.ShownText(), "Sort ..   40%");
  const TBitmap& c = bar.Canvas();
  // LastBarWidth counts from the inner edge of the border, and the deep Ctl3D border adds 2, so
  // columns left of split lie over the bar.
  const int split = bar.LastBarWidth() + 2;
  // Row 4 is inside the 2-pixel border, and near the right edge it is plain background.
  EXPECT_EQ(c.At(bar.Width() - 5, 4), darkRed);
  EXPECT_EQ(CountOf(c, RGBColor(0, 128, 0), 0, c.Width), 0) << "no key pixel is left";
  // The centred text starts over the bar (between the borders only text can
  // have the background colour there) and ends beside it in black.
  EXPECT_GT(CountOf(c, darkRed, 2, split), 0);
  EXPECT_EQ(CountOf(c, clBlack, 0, split), 0);
  EXPECT_GT(CountOf(c, clBlack, split, c.Width), 0);
  // The border is drawn last: the bar ends 2 pixels before the right edge.
  bar.SetPosition(100);
  // At 100% the whole inside is bar, so every text pixel takes the background colour and none
  // stays black.
  EXPECT_EQ(CountOf(bar.Canvas(), clBlack, 0, bar.Width()), 0);
}

TEST_F(WindowBar, NormalStyleWritesTextInFontColourEverywhere) {
  SKIP_WITHOUT_FONT();
  bar.SetDrawStyle(dsNormal);
  bar.SetFontColor(clRed);
  bar.SetTextAlign(taCenter);
  bar.SetPosition(50);
  const auto text = BoxOf(bar.Canvas(), clRed);
  ASSERT_TRUE(text);
  // In normal style the red text straddles the bar end, painted in the font colour on both sides
  // of it.
  EXPECT_LT(text->Left, bar.LastBarWidth() + 2);
  EXPECT_GT(text->Right, bar.LastBarWidth() + 2);
}

TEST_F(WindowBar, TextPlacementFollowsTheAlignment) {
  SKIP_WITHOUT_FONT();
  bar.SetDrawStyle(dsNormal);
  bar.SetFontColor(clRed);
  bar.SetText("Sort [3]");
  bar.SetPosition(60);
  bar.SetTextAlign(taLeft);
  const auto left = BoxOf(bar.Canvas(), clRed);
  bar.SetTextAlign(taRight);
  const auto right = BoxOf(bar.Canvas(), clRed);
  bar.SetTextAlign(taCenter);
  const auto centre = BoxOf(bar.Canvas(), clRed);
  ASSERT_TRUE(left && right && centre);
  // Glyphs sit within a pixel or two of their advance box.
  EXPECT_GE(left->Left, 4);
  EXPECT_LE(left->Left, 6);
  EXPECT_LE(right->Right, bar.Width() - 4);
  EXPECT_GE(right->Right, bar.Width() - 7);
  const int width = left->Right - left->Left;
  EXPECT_EQ(right->Right - right->Left, width) << "the same text at another place";
  EXPECT_NEAR(centre->Left, (bar.Width() - width) / 2, 3);
  const int textHeight = left->Bottom - left->Top;
  EXPECT_NEAR(left->Top, (bar.Height() - textHeight) / 2, 4) << "vertically centred";
  // taFlat: centred on the covered part.
  bar.SetTextAlign(taFlat);
  const auto flat = BoxOf(bar.Canvas(), clRed);
  ASSERT_TRUE(flat);
  // The covered part starts at x = 2, behind the deep border, which is within the tolerance of 3.
  EXPECT_NEAR((flat->Left + flat->Right) / 2, bar.LastBarWidth() / 2, 3);
}

TEST_F(WindowBar, FlatTextOnANarrowBarStaysFourPlusIndentFromTheLeft) {
  SKIP_WITHOUT_FONT();
  bar.SetDrawStyle(dsNormal);
  bar.SetFontColor(clRed);
  bar.SetText("Sort ..");
  // At 2% the covered part is only a few pixels wide. The text then starts at 4 plus Indent from
  // the left, as the checks below measure.
  bar.SetPosition(2);
  const auto atZero = BoxOf(bar.Canvas(), clRed);
  bar.SetIndent(6);
  const auto atSix = BoxOf(bar.Canvas(), clRed);
  ASSERT_TRUE(atZero && atSix);
  EXPECT_GE(atZero->Left, 4);
  EXPECT_LE(atZero->Left, 6);
  // Raising Indent by 6 moves the text by exactly 6.
  EXPECT_EQ(atSix->Left - atZero->Left, 6);
}

TEST_F(WindowBar, NothingIsWrittenWithoutNumberAndText) {
  SKIP_WITHOUT_FONT();
  bar.SetDrawStyle(dsNormal);
  bar.SetFontColor(clRed);
  bar.SetShowPosition(false);
  bar.SetPosition(30);
  EXPECT_EQ(bar.ShownText(), "");
  EXPECT_FALSE(BoxOf(bar.Canvas(), clRed));
  // With a text but no number the three blanks still follow the text.
  bar.SetText("a");
  EXPECT_EQ(bar.ShownText(), "a   ");
  bar.SetShowPosition(true);
  bar.SetShowPercent(false);
  // The shown text is the text, three blanks, then Position, with "%" only while ShowPercent is
  // on. Without a text the number stands alone, as in "100%".
  EXPECT_EQ(bar.ShownText(), "a   30");
}

TEST(kvProgress, GetTextHandlerSuppliesTheText) {
  TkvProgress p;
  int seenPosition = -1, seenPercent = -1;
  p.OnGetText = [&](int position, int percent, std::string& text) {
    seenPosition = position, seenPercent = percent;
    text = "own";
  };
  p.SetMax(8);
  p.SetPosition(3);
  // The handler gets the rounded percent, 3 / 8 = 37.5 -> 38, and its text replaces the whole
  // shown text, number included.
  EXPECT_EQ(seenPosition, 3);
  EXPECT_EQ(seenPercent, 38);
  EXPECT_EQ(p.ShownText(), "own");
}

TEST(kvProgress, PositionChangesThatShowNothingNewAreNotDrawn) {
  TkvProgress p;
  // A position change paints only when the rounded percent or the rounded bar width changes. The
  // bar width is measured in the 148 pixels inside the shallow border, and PaintCount counts only
  // real paints.
  int painted = 0;
  p.OnPainted = [&](const TkvProgress&) { ++painted; };
  p.SetMax(1000);  // 0% and no bar: same as before, skipped
  EXPECT_EQ(p.PaintCount(), 0);
  p.SetPosition(1);  // 0.1%, 0.148 px: skipped
  EXPECT_EQ(p.PaintCount(), 0);
  p.SetPosition(4);  // 0.4%, 0.59 px -> bar 1: drawn
  EXPECT_EQ(p.PaintCount(), 1);
  EXPECT_EQ(p.LastBarWidth(), 1);
  p.SetPosition(5);  // 0.5% -> 0, still bar 1: skipped
  EXPECT_EQ(p.PaintCount(), 1);
  p.SetPosition(6);  // 1%: drawn
  EXPECT_EQ(p.PaintCount(), 2);
  p.SetText("file");  // other properties always draw
  p.SetColor(clWhite);
  EXPECT_EQ(p.PaintCount(), 4);
  p.SetText("file");  // unchanged: nothing
  EXPECT_EQ(p.PaintCount(), 4);
  // OnPainted fires once per paint, so it matches PaintCount.
  EXPECT_EQ(painted, 4);
}

TEST(kvProgress, VisibilityChangesReachTheOwner) {
  TkvProgress p;
  std::vector<bool> seen;
  p.OnPainted = [&](const TkvProgress& q) { seen.push_back(q.Visible()); };
  p.SetVisible(false);
  p.SetVisible(false);
  p.SetVisible(true);
  // A repeated SetVisible(false) is not reported, and the handler already sees the new Visible
  // value.
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_EQ(p.Canvas().Width, p.Width()) << "a shown bar has been painted";
}

TEST(kvProgress, AutoSizeOnlyWithBitmapStyleAndBothPictures) {
  struct Case {
    TDrawStyle Style;
    bool Empty, Full;
    int Width, Height;
  };
  // bsDeep with Ctl3D (2) and Indent 1: 6 pixels of room.
  const Case cases[] = {
      {dsBitmap, true, true, 86, 26},
      {dsNormal, true, true, 150, 19},
      {dsBitmap, true, false, 150, 19},
      {dsBitmap, false, true, 150, 19},
  };
  for (const Case& c : cases) {
    TkvProgress p;
    p.SetBorderStyle(bsDeep);
    p.SetIndent(1);
    p.SetDrawStyle(c.Style);
    if (c.Empty) p.SetEmptyPicture(Solid(80, 12, clRed));
    if (c.Full) p.SetFullPicture(Solid(60, 20, clBlue));
    p.SetAutoSize(true);
    // With both pictures the size is the larger picture plus 6: 80 + 6 = 86 wide and 20 + 6 = 26
    // high. Otherwise the default 150 x 19 stays.
    EXPECT_EQ(p.Width(), c.Width);
    EXPECT_EQ(p.Height(), c.Height);
  }
}

TEST(kvProgress, BitmapStyleCopiesTheFullPictureUpToTheBar) {
  TkvProgress p;
  p.SetBorderStyle(bsNone);
  p.SetDrawStyle(dsBitmap);
  p.SetEmptyPicture(Solid(40, 10, clRed));
  p.SetFullPicture(Solid(40, 10, clBlue));
  p.SetMax(8);
  p.SetPosition(3);  // 40 * 3 / 8 = 15
  // In this style the bar width comes from the picture width, 40, not from the control width of
  // 150.
  EXPECT_EQ(p.LastBarWidth(), 15);
  const TBitmap& c = p.Canvas();
  const auto blue = BoxOf(c, clBlue);
  const auto red = BoxOf(c, clRed);
  ASSERT_TRUE(blue && red);
  EXPECT_EQ(blue->Left, 0);
  EXPECT_EQ(blue->Right, 15);
  EXPECT_EQ(blue->Bottom, 10);
  // The empty picture fills the rest of its own width, and past 40 the background shows.
  EXPECT_EQ(red->Left, 15);
  EXPECT_EQ(red->Right, 40);
  EXPECT_EQ(c.At(41, 5), p.Color());
  EXPECT_EQ(CountOf(c, p.FontColor(), 0, c.Width), 0) << "no text in this style";
}

TEST(kvProgress, BitmapStyleWithoutAPictureSaysSo) {
  SKIP_WITHOUT_FONT();
  TkvProgress p;
  p.SetBorderStyle(bsNone);
  p.SetBounds(300, 30);
  p.SetFontColor(clRed);
  p.SetEmptyPicture(Solid(40, 10, clBlue));
  // Without a full picture, dsBitmap writes a sentence in the font colour near the top left and
  // draws neither picture.
  p.SetDrawStyle(dsBitmap);
  const auto text = BoxOf(p.Canvas(), clRed);
  ASSERT_TRUE(text);
  EXPECT_GE(text->Left, 2);
  EXPECT_LE(text->Left, 4);
  EXPECT_GE(text->Top, 2);
  EXPECT_GT(text->Right - text->Left, 100) << "a whole sentence";
  EXPECT_FALSE(BoxOf(p.Canvas(), clBlue)) << "no picture is drawn";
}

TEST(kvProgress, BordersFollowStyleAndCtl3D) {
  TkvProgress p;
  p.SetBounds(20, 10);
  p.SetShowPosition(false);
  p.SetColor(clRed);
  p.SetBorderStyle(bsDeep);
  const TBitmap* c = &p.Canvas();
  // Deep border, outer ring: shadow along the left and top edges and highlight along the right and
  // bottom, with the top-right corner pixel in highlight.
  EXPECT_EQ(c->At(0, 9), clBtnShadow);   // left edge, from the bottom
  EXPECT_EQ(c->At(18, 0), clBtnShadow);  // top edge up to the corner
  EXPECT_EQ(c->At(19, 0), clBtnHighlight);
  EXPECT_EQ(c->At(1, 9), clBtnHighlight);
  // Inner ring, one pixel in: dark shadow on the left and top, button face on the right and
  // bottom. Red starts at (2,2).
  EXPECT_EQ(c->At(1, 8), cl3DDkShadow);  // inner frame
  EXPECT_EQ(c->At(17, 1), cl3DDkShadow);
  EXPECT_EQ(c->At(18, 1), clBtnFace);
  EXPECT_EQ(c->At(2, 8), clBtnFace);
  EXPECT_EQ(c->At(2, 2), clRed);
  p.SetBorderStyle(bsShallow);
  c = &p.Canvas();
  // A shallow border is one pixel wide, so the second ring is already background.
  EXPECT_EQ(c->At(1, 8), clRed);
  p.SetCtl3D(false);
  c = &p.Canvas();
  // Without Ctl3D the one-pixel border is black at each corner and side midpoint checked.
  for (auto [x, y] : {std::pair{0, 0}, {19, 0}, {19, 9}, {0, 9}, {10, 0}, {10, 9}, {0, 5}, {19, 5}}) {
    EXPECT_EQ(c->At(x, y), clBlack) << x << "," << y;
  }
  EXPECT_EQ(c->At(1, 1), clRed);
  p.SetBorderStyle(bsNone);
  // bsNone leaves no border, so the corner shows the background.
  EXPECT_EQ(p.Canvas().At(0, 0), clRed);
}
