// Recognises and converts arbitrary bytes as each kind of source and checks
// what must hold for any text: bytes stay bytes, a windows-1251 text is left
// as it is, and a conversion gives one byte per character of the input.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "storage/TextEncoding.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// Characters of well-formed UTF-8: every byte that is not a continuation byte.
size_t Utf8Characters(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (TTextSource source : {TTextSource::Bytes, TTextSource::Settings, TTextSource::Report}) {
    const TDetectedEncoding detected = DetectTextEncoding(text, source);
    Require(detected.markSize <= text.size());
    if (source == TTextSource::Bytes) Require(detected.encoding == TTextEncoding::Windows1251);
    const std::string_view body = text.substr(detected.markSize);
    const std::optional<std::string> converted = ToWindows1251(body, detected.encoding);
    Require(converted.has_value());
    Require(converted->size() <= body.size());
    switch (detected.encoding) {
      case TTextEncoding::Windows1251:
        Require(*converted == body);
        break;
      case TTextEncoding::Utf8:
        // Recognised without a mark only when well-formed: one byte each.
        if (detected.markSize == 0) Require(converted->size() == Utf8Characters(body));
        break;
      case TTextEncoding::Utf16LE:
      case TTextEncoding::Utf16BE:
        Require(converted->size() <= (body.size() + 1) / 2);
        break;
    }
  }
  return 0;
}
