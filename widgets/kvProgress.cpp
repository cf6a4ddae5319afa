// Placeholder: properties only, painting comes with the widget work.
#include "widgets/kvProgress.h"

TkvProgress::TkvProgress() = default;
TkvProgress::~TkvProgress() = default;
void TkvProgress::SetMin(int v) { min_ = v; }
void TkvProgress::SetMax(int v) { max_ = v; }
void TkvProgress::SetPosition(int v) { position_ = v; }
void TkvProgress::SetProgressColor(TColor c) { progressColor_ = c; }
void TkvProgress::SetColor(TColor c) { color_ = c; }
void TkvProgress::SetFontColor(TColor c) { fontColor_ = c; }
void TkvProgress::SetText(const std::string& s) { text_ = s; }
void TkvProgress::SetBorderStyle(TBorderStyle s) { borderStyle_ = s; }
void TkvProgress::SetTextAlign(TTextAlign a) { textAlign_ = a; }
void TkvProgress::SetDrawStyle(TDrawStyle s) { drawStyle_ = s; }
void TkvProgress::SetCtl3D(bool v) { ctl3D_ = v; }
void TkvProgress::SetIndent(int v) { indent_ = v; }
void TkvProgress::SetShowPosition(bool v) { showPosition_ = v; }
void TkvProgress::SetShowPercent(bool v) { showPercent_ = v; }
void TkvProgress::SetEmptyPicture(const TBitmap& b) { emptyPicture_ = b; }
void TkvProgress::SetFullPicture(const TBitmap& b) { fullPicture_ = b; }
void TkvProgress::SetAutoSize(bool v) { autoSize_ = v; }
void TkvProgress::SetVisible(bool v) { visible_ = v; }
void TkvProgress::SetBounds(int w, int h) { width_ = w; height_ = h; }
void TkvProgress::SetFontSize(int px) { fontSize_ = px; }
void TkvProgress::Paint() {}
void TkvProgress::ApplyAutoSize() {}
int TkvProgress::BorderWidth() const { return 0; }
