#include "storage/TextEncoding.h"

#include <iconv.h>

#include <array>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

unsigned char ByteAt(std::string_view text, size_t pos) { return static_cast<unsigned char>(text[pos]); }

bool StartsWithBytes(std::string_view text, std::string_view mark) { return text.substr(0, mark.size()) == mark; }

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEMark = "\xFF\xFE";
constexpr std::string_view kUtf16BEMark = "\xFE\xFF";

// The first byte at or after pos that is 0x80 or more (the text's size when
// none). Reports are mostly ASCII, so eight bytes are tested at a time.
size_t SkipAscii(std::string_view text, size_t pos) {
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  while (pos + sizeof(uint64_t) <= text.size()) {
    uint64_t word;
    std::memcpy(&word, text.data() + pos, sizeof word);
    if (word & kHighBits) break;
    pos += sizeof word;
  }
  while (pos < text.size() && ByteAt(text, pos) < 0x80) ++pos;
  return pos;
}

// One step through UTF-8 at pos: a well-formed sequence (no overlong forms,
// no surrogates, nothing above U+10FFFF) and its length, or the length of
// the ill-formed part to replace by one "?" (the longest start of a sequence,
// at least one byte).
struct TUtf8Step {
  size_t length;
  bool valid;
};

TUtf8Step Utf8StepAt(std::string_view text, size_t pos) {
  const unsigned char lead = ByteAt(text, pos);
  if (lead < 0x80) return {1, true};
  size_t following;
  unsigned char low = 0x80;  // the range of the byte after the lead
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    following = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    following = 2;
    if (lead == 0xE0) low = 0xA0;   // shorter forms exist
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    following = 3;
    if (lead == 0xF0) low = 0x90;   // shorter forms exist
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return {1, false};
  }
  for (size_t i = 1; i <= following; ++i) {
    if (pos + i >= text.size()) return {i, false};
    const unsigned char next = ByteAt(text, pos + i);
    if (next < low || next > high) return {i, false};
    low = 0x80;
    high = 0xBF;
  }
  return {following + 1, true};
}

// Valid UTF-8 with at least one byte of 0x80 or more: plain ASCII is the same
// in every encoding, and windows-1251 Cyrillic almost never forms UTF-8.
bool IsUtf8WithHighBytes(std::string_view text) {
  bool high = false;
  size_t pos = SkipAscii(text, 0);
  while (pos < text.size()) {
    const TUtf8Step step = Utf8StepAt(text, pos);
    if (!step.valid) return false;
    high = true;
    pos = SkipAscii(text, pos + step.length);
  }
  return high;
}

TDetectedEncoding FromByteOrderMark(std::string_view text, bool utf16Too) {
  if (StartsWithBytes(text, kUtf8Mark)) return {TTextEncoding::Utf8, kUtf8Mark.size()};
  if (!utf16Too) return {};
  if (StartsWithBytes(text, kUtf16LEMark)) return {TTextEncoding::Utf16LE, kUtf16LEMark.size()};
  if (StartsWithBytes(text, kUtf16BEMark)) return {TTextEncoding::Utf16BE, kUtf16BEMark.size()};
  return {};
}

// The bytes iconv stopped at, which it could not convert: one character, or
// one ill-formed sequence, to be replaced by one "?".
size_t UnconvertibleLength(std::string_view rest, TTextEncoding from) {
  if (from == TTextEncoding::Utf8) return Utf8StepAt(rest, 0).length;
  if (rest.size() < 2) return rest.size();
  const auto unitAt = [&](size_t pos) {
    const unsigned first = ByteAt(rest, pos);
    const unsigned second = ByteAt(rest, pos + 1);
    return from == TTextEncoding::Utf16LE ? first | second << 8 : first << 8 | second;
  };
  const bool highSurrogate = unitAt(0) >= 0xD800 && unitAt(0) <= 0xDBFF;
  if (highSurrogate && rest.size() >= 4 && unitAt(2) >= 0xDC00 && unitAt(2) <= 0xDFFF) return 4;
  return 2;
}

// An iconv conversion descriptor, closed when it goes.
class TConverter {
 public:
  TConverter(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
  ~TConverter() {
    if (Opened()) iconv_close(descriptor_);
  }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;

  bool Opened() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() const { return descriptor_; }

 private:
  iconv_t descriptor_;
};

}  // namespace

TDetectedEncoding DetectTextEncoding(std::string_view text, TTextSource source) {
  switch (source) {
    case TTextSource::Bytes:
      return {};
    case TTextSource::Settings:
      return FromByteOrderMark(text, false);
    case TTextSource::Report: {
      const TDetectedEncoding marked = FromByteOrderMark(text, true);
      if (marked.encoding != TTextEncoding::Windows1251) return marked;
      if (IsUtf8WithHighBytes(text)) return {TTextEncoding::Utf8, 0};
      return {};
    }
  }
  return {};
}

const char* TextEncodingName(TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::Windows1251:
      return "";
    case TTextEncoding::Utf8:
      return "UTF-8";
    case TTextEncoding::Utf16LE:
      return "UTF-16LE";
    case TTextEncoding::Utf16BE:
      return "UTF-16BE";
  }
  return "";
}

std::optional<std::string> ToWindows1251(std::string_view text, TTextEncoding from) {
  if (from == TTextEncoding::Windows1251) return std::string(text);
  // Without "//TRANSLIT" or "//IGNORE": iconv stops at what it cannot convert,
  // and the loop below puts the "?" itself.
  TConverter converter("WINDOWS-1251", TextEncodingName(from));
  if (!converter.Opened()) return std::nullopt;
  // Every character or replaced sequence takes at least one input byte and
  // gives one output byte, so room for the input's size is enough; the room
  // still grows should iconv ever ask for more.
  std::string out(text.size(), '\0');
  size_t written = 0;
  const auto makeRoom = [&](size_t bytes) {
    if (out.size() - written < bytes) out.resize(written + bytes);
  };
  char* in = const_cast<char*>(text.data());  // iconv does not write its input
  size_t inLeft = text.size();
  while (inLeft > 0) {
    char* outPos = out.data() + written;
    size_t outLeft = out.size() - written;
    const size_t result = iconv(converter.Get(), &in, &inLeft, &outPos, &outLeft);
    const int error = errno;
    written = static_cast<size_t>(outPos - out.data());
    if (result != static_cast<size_t>(-1)) break;
    if (error == E2BIG) {
      out.resize(out.size() + inLeft + 16);
      continue;
    }
    // EILSEQ: no windows-1251 form, or ill-formed; EINVAL: cut off at the end.
    // Anything else cannot happen with a valid descriptor; it ends the text.
    if (error != EILSEQ && error != EINVAL) break;
    const size_t skipped = error == EINVAL ? inLeft : UnconvertibleLength(std::string_view(in, inLeft), from);
    makeRoom(1);
    out[written++] = '?';
    in += skipped;
    inLeft -= skipped;
  }
  out.resize(written);
  return out;
}

// The UTF-8 form of every windows-1251 byte, asked of iconv once: exports
// convert millions of short texts, and opening a converter for each costs
// far more than the text. A byte without a character ("\x98") becomes "?".
const TUtf8Codes* Windows1251Utf8Codes() {
  static const std::optional<TUtf8Codes> table = []() -> std::optional<TUtf8Codes> {
    TConverter converter("UTF-8", "WINDOWS-1251");
    if (!converter.Opened()) return std::nullopt;
    TUtf8Codes t{};
    for (int byte = 0; byte < 256; ++byte) {
      char from = static_cast<char>(byte), to[8];
      char* in = &from;
      char* out = to;
      size_t inLeft = 1, outLeft = sizeof to;
      iconv(converter.Get(), nullptr, nullptr, nullptr, nullptr);  // a fresh state for each byte
      const bool converted = iconv(converter.Get(), &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1);
      const size_t size = static_cast<size_t>(out - to);
      TUtf8Code& code = t[static_cast<size_t>(byte)];
      if (converted && size >= 1 && size <= 3) {
        std::memcpy(code.bytes, to, size);
        code.size = static_cast<uint8_t>(size);
      } else {
        code.bytes[0] = '?';
        code.size = 1;
      }
    }
    return t;
  }();
  return table ? &*table : nullptr;
}

bool AppendWindows1251AsUtf8(std::string& out, std::string_view text) {
  const TUtf8Codes* codes = Windows1251Utf8Codes();
  if (!codes) return false;
  // Written through a pointer into room for the longest form (three bytes a
  // byte, and one to spare for whole-word copies), then cut to what it took.
  const size_t old = out.size();
  out.resize(old + 3 * text.size() + 1);
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  char* const to = WriteByWords(
      out.data() + old, text, [](uint64_t word) { return (word & kHighs) != 0; },
      [codes](char* at, char byte) { return PutUtf8(at, byte, *codes); });
  out.resize(static_cast<size_t>(to - out.data()));
  return true;
}

std::optional<std::string> Windows1251ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  if (!AppendWindows1251AsUtf8(out, text)) return std::nullopt;
  return out;
}
