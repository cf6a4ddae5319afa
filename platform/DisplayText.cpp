/*
 * Turns stored bytes into characters for display, and characters back into UTF-8. DisplayChars
 * decodes the whole text as UTF-8 when every sequence in it is well formed, and otherwise reads
 * each byte as windows-1251. IsValidUtf8 and DisplayChars share Utf8Sequence as their one decoder,
 * so the validity check and the decoding agree on every byte. Utf8Encode writes code points out as
 * UTF-8.
 */
#include "platform/DisplayText.h"

namespace {

// Unicode of the windows-1251 bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F.
constexpr char32_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char32_t Cp1251Char(unsigned char b) {
  if (b < 0x80) return b;
  // The 64 bytes 0xC0..0xFF map in order onto U+0410..U+044F: 0xC5 gives 0x0415.
  if (b >= 0xC0) return 0x0410 + (b - 0xC0);
  return kCp1251High[b - 0x80];
}

// Length of the UTF-8 sequence starting at bytes[i] and its character, or 0
// when it is not a well-formed sequence.
size_t Utf8Sequence(const std::string& bytes, size_t i, char32_t& out) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = at(i);
  size_t len;
  char32_t c;
  if (lead < 0x80) {
    out = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3, c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4, c = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as malformed, so bytes past the end are never
  // read.
  if (i + len > bytes.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((at(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (at(i + k) & 0x3F);
  }
  // The lead byte already excluded two-byte overlongs. Here three-byte values under 0x800 and
  // four-byte values under 0x10000 are refused: E0 80 80 gives 0.
  const bool overlong = (len == 3 && c < 0x800) || (len == 4 && c < 0x10000);
  const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
  if (overlong || surrogate || c > 0x10FFFF) return 0;
  out = c;
  return len;
}

}  // namespace

bool IsValidUtf8(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    char32_t c;
    const size_t len = Utf8Sequence(bytes, i, c);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::u32string DisplayChars(const std::string& bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  // One bad sequence anywhere switches the whole text to windows-1251, so no text mixes the two
  // readings.
  if (IsValidUtf8(bytes)) {
    for (size_t i = 0; i < bytes.size();) {
      char32_t c = 0;
      // The text was just validated, so every call returns a nonzero length and the loop advances.
      i += Utf8Sequence(bytes, i, c);
      out.push_back(c);
    }
  } else {
    for (unsigned char b : bytes) out.push_back(Cp1251Char(b));
  }
  return out;
}

std::string Utf8Encode(const std::u32string& chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}
