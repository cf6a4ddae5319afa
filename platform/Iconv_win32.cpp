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

enum class TSource { Utf8 = 1, Utf16LE, Utf16BE };

// Every character of windows-1251 and its byte, from the system's own table
// of code page 1251.
const std::unordered_map<char32_t, char>& Cp1251Bytes() {
  static const std::unordered_map<char32_t, char> bytes = [] {
    std::unordered_map<char32_t, char> map;
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      wchar_t wide = 0;
      if (MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1) == 1) map.emplace(wide, byte);
    }
    return map;
  }();
  return bytes;
}

struct TDecoded {
  size_t length = 0;  // bytes taken; 0: cut off by the end
  bool valid = false;
  char32_t c = 0;
};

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
    if (i >= left) return {0, false, 0};
    if (in[i] < low || in[i] > high) return {i, false, 0};
    c = c << 6 | (in[i] & 0x3F);
    low = 0x80, high = 0xBF;
  }
  return {following + 1, true, c};
}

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

}  // namespace

iconv_t iconv_open(const char* tocode, const char* fromcode) {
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

int iconv_close(iconv_t) { return 0; }

size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft) {
  if (!inbuf || !*inbuf) return 0;  // no shift state to reset
  const auto source = static_cast<TSource>(reinterpret_cast<intptr_t>(cd));
  const auto& bytes = Cp1251Bytes();
  while (*inbytesleft > 0) {
    const auto* in = reinterpret_cast<const unsigned char*>(*inbuf);
    const TDecoded d = source == TSource::Utf8 ? DecodeUtf8(in, *inbytesleft)
                                               : DecodeUtf16(in, *inbytesleft, source == TSource::Utf16LE);
    if (d.length == 0) {
      errno = EINVAL;
      return static_cast<size_t>(-1);
    }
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
