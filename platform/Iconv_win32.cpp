// iconv for the directions the program converts, on Windows (see
// platform/win32/iconv.h).
#include <windows.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/win32/iconv.h"

namespace {

// The one byte of windows-1251 without a character. Windows maps it to
// U+0098 all the same; the C library's iconv, which the other systems use,
// has no character for it either way, and neither has the program.
constexpr int kNoCharacterByte = 0x98;

// The directions: to windows-1251 from one of three encodings, or from
// windows-1251 to UTF-8.
enum class TSource { Utf8 = 1, Utf16LE, Utf16BE, Windows1251 };

// Every character of windows-1251 and its byte, from the system's own table
// of code page 1251.
const std::unordered_map<char32_t, char>& Cp1251Bytes() {
  // Built once, on the first call, by decoding each byte alone through code page 1251; a byte the
  // system rejects is left out. Keys are single wchar_t units, so a character above U+FFFF is
  // never found, and iconv then fails with EILSEQ.
  static const std::unordered_map<char32_t, char> bytes = [] {
    std::unordered_map<char32_t, char> map;
    for (int b = 0; b < 256; ++b) {
      if (b == kNoCharacterByte) continue;
      const char byte = static_cast<char>(b);
      wchar_t wide = 0;
      if (MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1) == 1) map.emplace(wide, byte);
    }
    return map;
  }();
  return bytes;
}

// A length of 0 means the input ended inside a sequence. A nonzero length with valid false gives
// how many bytes the bad sequence takes.
struct TDecoded {
  size_t length = 0;  // bytes taken; 0: cut off by the end
  bool valid = false;
  char32_t c = 0;
};

// C0, C1 and F5 to FF are rejected as leads. The first continuation byte gets a narrower range,
// which rejects overlong forms (E0, F0), surrogates (ED) and code points past U+10FFFF (F4). For
// example, D0 9F gives 0x10 << 6 | 0x1F = U+041F with length 2, and E0 80 stops at the second byte
// with length 1.
TDecoded DecodeUtf8(const unsigned char* in, size_t left) {
  const unsigned char lead = in[0];
  if (lead < 0x80) return {1, true, lead};
  size_t following;
  char32_t c;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    following = 1, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    following = 2, c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    following = 3, c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false, 0};
  }
  for (size_t i = 1; i <= following; ++i) {
    // The sequence runs past the end of the input, so length 0 makes iconv report EINVAL rather
    // than EILSEQ.
    if (i >= left) return {0, false, 0};
    if (in[i] < low || in[i] > high) return {i, false, 0};
    c = c << 6 | (in[i] & 0x3F);
    // Only the first continuation byte has the narrower range.
    low = 0x80, high = 0xBF;
  }
  return {following + 1, true, c};
}

// A lone low surrogate, or a high surrogate not followed by a low one, is invalid with length 2.
// For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
TDecoded DecodeUtf16(const unsigned char* in, size_t left, bool littleEndian) {
  const auto unit = [&](size_t at) -> char32_t {
    return littleEndian ? in[at] | in[at + 1] << 8 : in[at] << 8 | in[at + 1];
  };
  if (left < 2) return {0, false, 0};
  const char32_t first = unit(0);
  if (first >= 0xDC00 && first <= 0xDFFF) return {2, false, 0};
  if (first < 0xD800 || first > 0xDBFF) return {2, true, first};
  if (left < 4) return {0, false, 0};
  const char32_t second = unit(2);
  if (second < 0xDC00 || second > 0xDFFF) return {2, false, 0};
  return {4, true, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00)};
}

bool SameName(const char* a, const char* b) { return _stricmp(a, b) == 0; }

// The character of a windows-1251 byte, 0 for the one byte without one.
char32_t Cp1251Char(unsigned char byte) {
  static const std::array<char32_t, 256> chars = [] {
    std::array<char32_t, 256> table {};
    for (int b = 0; b < 256; ++b) {
      if (b == kNoCharacterByte) continue;
      const char in = static_cast<char>(b);
      wchar_t wide = 0;
      if (MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, &in, 1, &wide, 1) == 1) table[b] = wide;
    }
    return table;
  }();
  // A zero in the table marks an unmapped byte, so byte 0 is handled first because its character
  // really is 0. Unmapped bytes, 0x98 among them, return -1.
  return byte == 0 ? 0 : chars[byte] == 0 ? static_cast<char32_t>(-1) : chars[byte];
}

// Three bytes are enough, because every character here came from one wchar_t unit and is below
// 0x10000.
size_t Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }

void PutUtf8(char32_t c, char*& out) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | c >> 6);
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | c >> 12);
    *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Converts one byte at a time and moves the pointers only after the character is written. On
// EILSEQ or E2BIG they still point at the byte that failed, so the caller can resume after giving
// more room.
size_t FromCp1251(char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft) {
  while (*inbytesleft > 0) {
    const char32_t c = Cp1251Char(static_cast<unsigned char>(**inbuf));
    if (c == static_cast<char32_t>(-1)) {
      errno = EILSEQ;
      return static_cast<size_t>(-1);
    }
    if (*outbytesleft < Utf8Length(c)) {
      errno = E2BIG;
      return static_cast<size_t>(-1);
    }
    PutUtf8(c, *outbuf);
    *outbytesleft -= Utf8Length(c);
    ++*inbuf;
    --*inbytesleft;
  }
  return 0;
}

}  // namespace

// The handle is just the TSource number cast to a pointer. Names are compared without regard to
// case, and any other pair of names gives (iconv_t)-1 with EINVAL.
iconv_t iconv_open(const char* tocode, const char* fromcode) {
  if (SameName(fromcode, "WINDOWS-1251") && SameName(tocode, "UTF-8"))
    return reinterpret_cast<iconv_t>(static_cast<intptr_t>(TSource::Windows1251));
  TSource source;
  if (SameName(fromcode, "UTF-8")) source = TSource::Utf8;
  else if (SameName(fromcode, "UTF-16LE")) source = TSource::Utf16LE;
  else if (SameName(fromcode, "UTF-16BE")) source = TSource::Utf16BE;
  else source = TSource{};
  if (source == TSource{} || !SameName(tocode, "WINDOWS-1251")) {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
  }
  return reinterpret_cast<iconv_t>(static_cast<intptr_t>(source));
}

// Nothing to free, since the handle holds no memory.
int iconv_close(iconv_t) { return 0; }

size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft) {
  if (!inbuf || !*inbuf) return 0;  // no shift state to reset
  const auto source = static_cast<TSource>(reinterpret_cast<intptr_t>(cd));
  if (source == TSource::Windows1251) return FromCp1251(inbuf, inbytesleft, outbuf, outbytesleft);
  const auto& bytes = Cp1251Bytes();
  while (*inbytesleft > 0) {
    const auto* in = reinterpret_cast<const unsigned char*>(*inbuf);
    const TDecoded d = source == TSource::Utf8 ? DecodeUtf8(in, *inbytesleft)
                                               : DecodeUtf16(in, *inbytesleft, source == TSource::Utf16LE);
    // The input ends mid-sequence; the pointers stay at its start, so the caller can add the rest
    // and call again.
    if (d.length == 0) {
      errno = EINVAL;
      return static_cast<size_t>(-1);
    }
    // Both a malformed sequence and a character with no windows-1251 byte give EILSEQ, with the
    // pointers left at that sequence.
    const auto found = d.valid ? bytes.find(d.c) : bytes.end();
    if (found == bytes.end()) {
      errno = EILSEQ;
      return static_cast<size_t>(-1);
    }
    if (*outbytesleft == 0) {
      errno = E2BIG;
      return static_cast<size_t>(-1);
    }
    *(*outbuf)++ = found->second;
    --*outbytesleft;
    *inbuf += d.length;
    *inbytesleft -= d.length;
  }
  return 0;
}
