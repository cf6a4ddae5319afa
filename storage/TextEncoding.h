#pragma once
// Reports and the settings file are windows-1251 text, and the program reads
// them byte for byte. An editor may still save one as UTF-8 (with or without
// a byte-order mark) or as UTF-16 (with one); such a text is recognised here
// and converted to windows-1251 through the C library's iconv before it is
// read. No locale takes part: iconv is asked for these encodings by name,
// without transliteration.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

enum class TTextEncoding { Windows1251, Utf8, Utf16LE, Utf16BE };

// Where a text comes from, which decides what may mark it as converted.
enum class TTextSource {
  Bytes,     // read as it is, whatever it holds
  Settings,  // only a UTF-8 byte-order mark makes it UTF-8
  Report,    // a UTF-8 or UTF-16 byte-order mark, or valid UTF-8 with a byte of 0x80 or more
};

struct TDetectedEncoding {
  TTextEncoding encoding = TTextEncoding::Windows1251;
  size_t markSize = 0;  // bytes of the byte-order mark that begins the text
};

// The encoding of a text from source. Byte-order marks: EF BB BF (UTF-8),
// FF FE (UTF-16LE), FE FF (UTF-16BE). Everything else is windows-1251 (bytes as
// they are). One pass over the text, which for windows-1251 Cyrillic ends at
// the first letter that breaks UTF-8.
TDetectedEncoding DetectTextEncoding(std::string_view text, TTextSource source);

// "UTF-8", "UTF-16LE" or "UTF-16BE"; "" for windows-1251.
const char* TextEncodingName(TTextEncoding encoding);

// The text (without its byte-order mark) converted to windows-1251. A
// character with no windows-1251 form, and an invalid or incomplete sequence,
// each become one "?". Windows1251 gives the text unchanged. No text when
// the C library has no converter between the two encodings.
std::optional<std::string> ToWindows1251(std::string_view text, TTextEncoding from);
// A windows-1251 text in UTF-8, for files other programs read (exports). The
// one byte without a character (0x98) becomes "?". No text when the C
// library has no converter.
std::optional<std::string> Windows1251ToUtf8(std::string_view text);
// The same conversion appended to out, for writers that build a file in one
// buffer. False (out unchanged) when the C library has no converter.
bool AppendWindows1251AsUtf8(std::string& out, std::string_view text);

// The UTF-8 form of each windows-1251 byte, for writers that convert as they
// escape: at most three bytes, with room for four so that a form can be
// copied whole. Null when the C library has no converter.
struct TUtf8Code {
  char bytes[4];
  uint8_t size;
};
using TUtf8Codes = std::array<TUtf8Code, 256>;
const TUtf8Codes* Windows1251Utf8Codes();
// Writes text at to, eight bytes at a time while a word needs nothing
// (special(word) false), and each byte of any other word as put(to, byte)
// writes it (giving the end). Gives the end of what was written; to must
// have room for the longest form of every byte.
template <class TSpecial, class TPut>
char* WriteByWords(char* to, std::string_view text, TSpecial special, TPut put) {
  const char* from = text.data();
  const char* const end = from + text.size();
  for (; end - from >= 8; from += 8) {
    uint64_t word;
    std::memcpy(&word, from, 8);
    if (!special(word)) {
      std::memcpy(to, &word, 8);
      to += 8;
      continue;
    }
    for (int k = 0; k < 8; ++k) to = put(to, from[k]);
  }
  for (; from < end; ++from) to = put(to, *from);
  return to;
}

// Writes byte's UTF-8 form at to (four bytes of room) and gives the end.
inline char* PutUtf8(char* to, char byte, const TUtf8Codes& codes) {
  const TUtf8Code& code = codes[static_cast<unsigned char>(byte)];
  std::memcpy(to, code.bytes, sizeof code.bytes);
  return to + code.size;
}
