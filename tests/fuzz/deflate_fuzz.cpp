// Deflates arbitrary bytes cut into pieces as the input's own control bytes
// say (lengths, kinds, repeats of earlier pieces) and checks that zlib
// inflates the stream to the same text, with zlib's CRC.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "storage/PieceDeflater.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string stream, text;
  std::vector<std::string> pieces;
  TPieceDeflater deflater([&](std::string_view bytes) { stream += bytes; });
  // A control byte: bits 0-4 a length, bit 5 the kind, bit 6 "repeat an
  // earlier piece" (the next byte says which), bit 7 "the piece 64 times".
  for (size_t at = 0; at < size;) {
    const uint8_t control = data[at++];
    std::string piece;
    if ((control & 0x40) && !pieces.empty() && at < size) {
      piece = pieces[data[at++] % pieces.size()];
    } else {
      const size_t length = std::min<size_t>(control & 0x1F, size - at);
      piece.assign(reinterpret_cast<const char*>(data + at), length);
      at += length;
    }
    pieces.push_back(piece);
    if (control & 0x80) {
      std::string repeated;
      for (int i = 0; i < 64; ++i) repeated += piece;
      piece = repeated;
    }
    deflater.Piece(piece, control & 0x20 ? TPieceKind::Text : TPieceKind::Markup);
    text += piece;
  }
  deflater.Finish();
  Require(deflater.Size() == text.size() && deflater.Packed() == stream.size());
  Require(deflater.Crc() == crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
  std::string inflated(text.size() + 1, '\0');
  z_stream z{};
  Require(inflateInit2(&z, -MAX_WBITS) == Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(inflated.data());
  z.avail_out = static_cast<uInt>(inflated.size());
  Require(inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_in == 0);
  inflated.resize(z.total_out);
  inflateEnd(&z);
  Require(inflated == text);
  return 0;
}
