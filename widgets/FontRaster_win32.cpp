// Text drawn with GDI as exact one-bit pixels (no antialiasing, no
// ClearType), in the place of FreeType on Windows.
#include <windows.h>

#include <cstring>

#include "widgets/FontRaster.h"

namespace {

// A face every Windows has (and Wine brings its own of).
constexpr const wchar_t* kFaceName = L"Tahoma";

std::wstring Utf16(const std::u32string& text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (char32_t c : text) {
    if (c >= 0x10000) {
      wide += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      wide += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(c);
    }
  }
  return wide;
}

}  // namespace

struct TFontRaster::TImpl {
  int PixelSize = 13;
  HDC Dc = nullptr;
  HFONT Font = nullptr;
  HGDIOBJ OldFont = nullptr;
  bool Tried = false;

  ~TImpl() { Release(); }

  void Release() {
    if (Dc && OldFont) SelectObject(Dc, OldFont);
    if (Font) DeleteObject(Font);
    if (Dc) DeleteDC(Dc);
    Dc = nullptr;
    Font = nullptr;
    OldFont = nullptr;
    Tried = false;
  }

  bool Load() {
    if (Tried) return Font != nullptr;
    Tried = true;
    Dc = CreateCompatibleDC(nullptr);
    if (!Dc) return false;
    // A negative height asks for the em square, as FreeType's pixel size.
    Font = CreateFontW(-PixelSize, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, kFaceName);
    if (!Font) return false;
    OldFont = SelectObject(Dc, Font);
    return true;
  }

  TEXTMETRICW Metrics() const {
    TEXTMETRICW tm {};
    GetTextMetricsW(Dc, &tm);
    return tm;
  }
};

TFontRaster::TFontRaster() : impl_(std::make_unique<TImpl>()) {}
TFontRaster::~TFontRaster() = default;

void TFontRaster::SetPixelSize(int px) {
  if (px < 1) px = 1;
  if (px == impl_->PixelSize) return;
  impl_->PixelSize = px;
  impl_->Release();
}

bool TFontRaster::Ready() { return impl_->Load(); }

int TFontRaster::TextWidth(const std::u32string& text) {
  if (!Ready() || text.empty()) return 0;
  const std::wstring wide = Utf16(text);
  SIZE size {};
  if (!GetTextExtentPoint32W(impl_->Dc, wide.c_str(), static_cast<int>(wide.size()), &size)) return 0;
  return size.cx;
}

int TFontRaster::TextHeight() {
  if (!Ready()) return impl_->PixelSize;
  const TEXTMETRICW tm = impl_->Metrics();
  return tm.tmAscent + tm.tmDescent;
}

// The text is drawn white on black into a picture of the mask's size, and
// every pixel that is not black goes into the mask.
void TFontRaster::Render(const std::u32string& text, int x, int y, int width, int height, std::vector<uint8_t>& mask) {
  if (!Ready() || text.empty() || width <= 0 || height <= 0) return;
  BITMAPINFO info {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP picture = CreateDIBSection(impl_->Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!picture || !bits) return;
  const HGDIOBJ old = SelectObject(impl_->Dc, picture);
  std::memset(bits, 0, static_cast<size_t>(width) * height * 4);
  SetBkMode(impl_->Dc, TRANSPARENT);
  SetTextColor(impl_->Dc, RGB(255, 255, 255));
  SetTextAlign(impl_->Dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  const std::wstring wide = Utf16(text);
  TextOutW(impl_->Dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
  GdiFlush();
  const auto* pixels = static_cast<const uint32_t*>(bits);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    if ((pixels[i] & 0xFFFFFF) != 0) mask[i] = 1;
  }
  SelectObject(impl_->Dc, old);
  DeleteObject(picture);
}

// GDI finds the face by name; there is no file to name.
std::string TextFontPath() { return "Tahoma"; }
