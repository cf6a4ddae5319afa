/*
 * Finds a text font file once, then uses FreeType to turn text into a one-bit pixel mask. TImpl
 * loads the face lazily on the first Ready, TextWidth, TextHeight or Render call. It keeps
 * rendered glyphs per character for the current pixel size. Render puts glyphs on a baseline set
 * by y plus the ascent and moves a pen along by each advance. Without FreeType, widths are zero,
 * the height is the pixel size and nothing is drawn.
 */
#include "widgets/FontRaster.h"

#include <unistd.h>

#include <unordered_map>

#ifdef VARNO_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#endif
#ifdef VARNO_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool Readable(const std::string& path) { return !path.empty() && access(path.c_str(), R_OK) == 0; }

std::string FontconfigMatch() {
  std::string found;
#ifdef VARNO_HAVE_FONTCONFIG
  // A private configuration, destroyed again, so that nothing of fontconfig
  // stays allocated once the path is known.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:style=Book"));
  if (pattern) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* file = nullptr;
    // The file string belongs to the match pattern, so it is copied into found before the match is
    // destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      found = reinterpret_cast<const char*>(file);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
#endif
  return found;
}

std::string FindTextFont() {
  const std::string matched = FontconfigMatch();
  // A fontconfig path is used only if it can be read; otherwise the fixed path is tried, and an
  // empty result means there is no font.
  if (Readable(matched)) return matched;
  if (Readable(kFallbackFont)) return kFallbackFont;
  return {};
}

}  // namespace

std::string TextFontPath() {
  // A function-local static, so the search runs once per process and its initialisation is
  // thread-safe.
  static const std::string path = FindTextFont();
  return path;
}

#ifdef VARNO_HAVE_FREETYPE

struct TFontRaster::TImpl {
  struct TGlyph {
    int Advance = 0, Left = 0, Top = 0, Width = 0, Height = 0;
    std::vector<uint8_t> Bits;  // Width x Height, 1 where the glyph is
  };

  FT_Library Library = nullptr;
  FT_Face Face = nullptr;
  // Load runs only once, so a failed load is never retried and every later call returns false.
  bool Tried = false;
  int PixelSize = 13;
  std::unordered_map<char32_t, TGlyph> Glyphs;

  ~TImpl() {
    if (Face) FT_Done_Face(Face);
    if (Library) FT_Done_FreeType(Library);
  }

  bool Load() {
    if (Tried) return Face != nullptr;
    Tried = true;
    const std::string path = TextFontPath();
    if (path.empty() || FT_Init_FreeType(&Library) != 0) return false;
    if (FT_New_Face(Library, path.c_str(), 0, &Face) != 0) {
      Face = nullptr;
      return false;
    }
    ApplySize();
    return true;
  }

  void ApplySize() {
    // Cached glyphs were rendered at the old size, so each size change drops them all.
    Glyphs.clear();
    if (Face) FT_Set_Pixel_Sizes(Face, 0, static_cast<FT_UInt>(PixelSize));
  }

  const TGlyph& Glyph(char32_t c) {
    auto it = Glyphs.find(c);
    if (it != Glyphs.end()) return it->second;
    TGlyph g;
    // If the load fails the glyph stays all zero (no advance, no pixels) and is cached anyway, so
    // it is not tried again.
    if (FT_Load_Char(Face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
      const FT_GlyphSlot slot = Face->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      // The advance is in 26.6 fixed point, and adding 32 rounds it to the nearest pixel: 455
      // (about 7.1 px) gives 487 >> 6 = 7.
      g.Advance = static_cast<int>((slot->advance.x + 32) >> 6);
      g.Left = slot->bitmap_left;
      g.Top = slot->bitmap_top;
      g.Width = static_cast<int>(bm.width);
      g.Height = static_cast<int>(bm.rows);
      g.Bits.assign(static_cast<size_t>(g.Width) * g.Height, 0);
      for (int y = 0; y < g.Height; ++y) {
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < g.Width; ++x) {
          // Mono rows pack eight pixels per byte, highest bit first, so x = 10 reads bit 5 of byte
          // 1. Any other mode is treated as 8-bit grey with a cut at 128.
          const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] >= 128;
          g.Bits[static_cast<size_t>(y) * g.Width + x] = on ? 1 : 0;
        }
      }
    }
    // References into an unordered_map survive rehashing, but a later ApplySize clears them.
    return Glyphs.emplace(c, std::move(g)).first->second;
  }

  int Ascent() const { return static_cast<int>(Face->size->metrics.ascender >> 6); }
  // FreeType gives the descender as a negative number, so it is negated to get a positive depth.
  int Descent() const { return static_cast<int>(-(Face->size->metrics.descender >> 6)); }
};

TFontRaster::TFontRaster() : impl_(std::make_unique<TImpl>()) {}
TFontRaster::~TFontRaster() = default;

void TFontRaster::SetPixelSize(int px) {
  if (px < 1) px = 1;
  // An unchanged size keeps the glyph cache.
  if (px == impl_->PixelSize) return;
  impl_->PixelSize = px;
  impl_->ApplySize();
}

bool TFontRaster::Ready() { return impl_->Load(); }

int TFontRaster::TextWidth(const std::u32string& text) {
  if (!Ready()) return 0;
  int width = 0;
  for (char32_t c : text) width += impl_->Glyph(c).Advance;
  return width;
}

int TFontRaster::TextHeight() {
  if (!Ready()) return impl_->PixelSize;
  return impl_->Ascent() + impl_->Descent();
}

void TFontRaster::Render(const std::u32string& text, int x, int y, int width, int height, std::vector<uint8_t>& mask) {
  if (!Ready()) return;
  // A glyph's Top is measured upward from the baseline, which sits one ascent below the box top.
  const int baseline = y + impl_->Ascent();
  int pen = x;
  for (char32_t c : text) {
    const TImpl::TGlyph& g = impl_->Glyph(c);
    for (int gy = 0; gy < g.Height; ++gy) {
      // For example, baseline 20, Top 9 and gy 0 give row 11.
      const int py = baseline - g.Top + gy;
      if (py < 0 || py >= height) continue;
      for (int gx = 0; gx < g.Width; ++gx) {
        const int px = pen + g.Left + gx;
        // mask must hold width × height elements; pixels outside that area are skipped.
        if (px < 0 || px >= width || !g.Bits[static_cast<size_t>(gy) * g.Width + gx]) continue;
        mask[static_cast<size_t>(py) * width + px] = 1;
      }
    }
    pen += g.Advance;
  }
}

#else  // no FreeType: texts take no room and draw nothing

struct TFontRaster::TImpl {
  int PixelSize = 13;
};
TFontRaster::TFontRaster() : impl_(std::make_unique<TImpl>()) {}
TFontRaster::~TFontRaster() = default;
void TFontRaster::SetPixelSize(int px) { impl_->PixelSize = px < 1 ? 1 : px; }
bool TFontRaster::Ready() { return false; }
int TFontRaster::TextWidth(const std::u32string&) { return 0; }
int TFontRaster::TextHeight() { return impl_->PixelSize; }
void TFontRaster::Render(const std::u32string&, int, int, int, int, std::vector<uint8_t>&) {}

#endif
