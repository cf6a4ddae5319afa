// TPieceDeflater and Crc32: whatever the pieces, zlib inflates the stream to
// the text given, the CRC and sizes are zlib's, and text that repeats as a
// sheet's rows do comes out small.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "storage/Crc32.h"
#include "storage/PieceDeflater.h"

namespace {

struct TPieceWritten {
  std::string bytes;
  TPieceKind kind;
};

// The text inflated from the stream the pieces make; checks the CRC and
// sizes on the way.
std::string RoundTrip(TPieceDeflater& deflater, std::string& stream, const std::vector<TPieceWritten>& pieces) {
  stream.clear();
  deflater.Reset();
  std::string text;
  for (const TPieceWritten& piece : pieces) {
    deflater.Piece(piece.bytes, piece.kind);
    text += piece.bytes;
  }
  deflater.Finish();
  EXPECT_EQ(deflater.Size(), text.size());
  EXPECT_EQ(deflater.Packed(), stream.size());
  EXPECT_EQ(deflater.Crc(), crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
  std::string inflated(text.size() + 1, '\0');
  z_stream z{};
  inflateInit2(&z, -MAX_WBITS);
  z.next_in = reinterpret_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(inflated.data());
  z.avail_out = static_cast<uInt>(inflated.size());
  const int status = inflate(&z, Z_FINISH);
  EXPECT_EQ(status, Z_STREAM_END) << (z.msg ? z.msg : "");
  EXPECT_EQ(z.avail_in, 0u) << "nothing after the stream's end";
  inflated.resize(z.total_out);
  inflateEnd(&z);
  return inflated;
}

std::string Text(const std::vector<TPieceWritten>& pieces) {
  std::string text;
  for (const TPieceWritten& piece : pieces) text += piece.bytes;
  return text;
}

std::string RandomBytes(std::mt19937& random, size_t size) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Rows as a sheet's XML has them: markup with the row's number between
// texts that repeat from row to row, and titles from a pool, windows-1251
// bytes among them.
std::vector<TPieceWritten> SheetRows(size_t rows) {
  std::mt19937 random(7);
  std::vector<std::string> titles;
  for (int i = 0; i < 300; ++i)
    titles.push_back("Vendor " + std::to_string(i % 17) + " Product \xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0 " + std::to_string(i) +
                     " (x" + std::to_string(32 << (i % 2)) + ")");
  std::vector<TPieceWritten> pieces;
  for (size_t row = 2; row < rows + 2; ++row) {
    const std::string r = std::to_string(row), computer = "PC-" + std::to_string(row / 150);
    pieces.push_back({"</t></is></c></row><row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>", TPieceKind::Markup});
    pieces.push_back({computer, TPieceKind::Text});
    pieces.push_back({"</t></is></c><c r=\"B" + r + "\" t=\"inlineStr\"><is><t>", TPieceKind::Markup});
    pieces.push_back({computer + ".htm", TPieceKind::Text});
    pieces.push_back({"</t></is></c><c r=\"C" + r + "\" t=\"inlineStr\"><is><t>", TPieceKind::Markup});
    pieces.push_back({titles[random() % titles.size()], TPieceKind::Text});
  }
  return pieces;
}

TEST(PieceDeflaterTest, ASheetsRowsComeBackAndComeOutSmall) {
  std::string stream;
  TPieceDeflater deflater([&](std::string_view bytes) { stream += bytes; });
  // Enough rows for many blocks, a window that slides and output in pieces.
  const std::vector<TPieceWritten> pieces = SheetRows(40000);
  const std::string text = Text(pieces);
  EXPECT_TRUE(RoundTrip(deflater, stream, pieces) == text);
  EXPECT_LT(stream.size(), text.size() / 10) << text.size();
  // The deflater starts afresh.
  const std::vector<TPieceWritten> again = SheetRows(100);
  EXPECT_TRUE(RoundTrip(deflater, stream, again) == Text(again));
}

TEST(PieceDeflaterTest, EveryKindOfPieceComesBack) {
  std::mt19937 random(11);
  const std::string title = RandomBytes(random, 50);
  struct TCase {
    const char* what;
    std::vector<TPieceWritten> pieces;
  };
  const TCase cases[] = {
      {"nothing", {}},
      {"empty pieces", {{"", TPieceKind::Text}, {"", TPieceKind::Markup}}},
      {"one byte", {{"x", TPieceKind::Markup}}},
      // Repeats of what they repeat themselves, longer than one repeat holds.
      {"one byte over and over", {{std::string(100000, 'a'), TPieceKind::Text}, {std::string(1000, 'a'), TPieceKind::Markup}}},
      {"repeats in pieces of one and two bytes",
       {{"ab", TPieceKind::Text}, {"c", TPieceKind::Markup}, {"ab", TPieceKind::Text}, {"c", TPieceKind::Markup},
        {"abc", TPieceKind::Text}, {"a", TPieceKind::Markup}, {"b", TPieceKind::Markup}, {"cab", TPieceKind::Markup}}},
      {"every byte value", {{RandomBytes(random, 70000), TPieceKind::Text}, {RandomBytes(random, 70000), TPieceKind::Markup}}},
      // A piece larger than the window holds, and one that repeats it.
      {"a piece of a megabyte",
       {{std::string(300, 'x') + RandomBytes(random, 1 << 20), TPieceKind::Markup}, {std::string(300, 'x'), TPieceKind::Text}}},
      // A text exactly as far back as a repeat may reach, and one byte farther.
      {"a text 32 KB back",
       {{title, TPieceKind::Text}, {RandomBytes(random, 32768 - 50), TPieceKind::Markup}, {title, TPieceKind::Text}}},
      {"a text beyond 32 KB back",
       {{title, TPieceKind::Text}, {RandomBytes(random, 32768 - 49), TPieceKind::Markup}, {title, TPieceKind::Text}}},
  };
  std::string stream;
  TPieceDeflater deflater([&](std::string_view bytes) { stream += bytes; });
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(RoundTrip(deflater, stream, c.pieces) == Text(c.pieces));
  }
}

// Pieces cut at random from text that repeats at random, of both kinds.
TEST(PieceDeflaterTest, RandomPiecesOfRepeatingTextComeBack) {
  std::string stream;
  TPieceDeflater deflater([&](std::string_view bytes) { stream += bytes; });
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::vector<TPieceWritten> pieces;
    std::string text;
    while (text.size() < 200000) {
      std::string piece;
      if (!text.empty() && random() % 2) {
        const size_t from = random() % text.size();
        piece = text.substr(from, random() % 400);
        if (!piece.empty() && random() % 2) piece.back() ^= 1;
      } else {
        piece = RandomBytes(random, random() % 40);
        for (char& c : piece) c = static_cast<char>('a' + static_cast<unsigned char>(c) % (2 + seed % 20));
      }
      pieces.push_back({piece, random() % 2 ? TPieceKind::Text : TPieceKind::Markup});
      text += piece;
    }
    EXPECT_TRUE(RoundTrip(deflater, stream, pieces) == text);
  }
}

// zlib's CRC-32 for any length and alignment, in one call or several.
TEST(Crc32Test, IsZlibsForAnyLengthAndAlignment) {
  std::mt19937 random(3);
  const std::string bytes = RandomBytes(random, 300000);
  auto zlib = [&](uint32_t crc, size_t at, size_t size) {
    return static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(size)));
  };
  for (size_t size = 0; size < 600; ++size) {
    for (size_t at = 0; at < 16; at += 5) {
      const uint32_t start = static_cast<uint32_t>(random());
      ASSERT_EQ(Crc32(start, bytes.data() + at, size), zlib(start, at, size)) << size << " at " << at;
    }
  }
  EXPECT_EQ(Crc32(0, bytes.data(), bytes.size()), zlib(0, 0, bytes.size()));
  EXPECT_EQ(Crc32(Crc32(0, bytes.data(), 1000), bytes.data() + 1000, bytes.size() - 1000), zlib(0, 0, bytes.size()));
}

}  // namespace
