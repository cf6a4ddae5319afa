#pragma once
// A deflate stream (RFC 1951) of text that comes in pieces which repeat:
// the rows of a sheet's XML, where the markup between two cells is the one
// of the row before but for the row's number, and a cell's text is often a
// few rows back, whole or in parts.
//
// A general compressor looks for earlier occurrences at every position of
// the text; this one relies on what the writer says of its pieces. Any
// piece first goes on with the repeat that the piece before it ended in.
// Markup is then found by its start among the recent markup (the longer of
// the two repeats goes on, and goes on again after one byte that differs),
// and compared byte by byte with the places the last two repeats came from.
// A text is looked up whole among the recent texts, then in parts (the last
// place of each four bytes of text). The rest are literals. Blocks of
// 16,384 symbols are coded with Huffman codes of their own (or the fixed
// ones, when those come out shorter). On a sheet's XML it costs a third of
// the instructions of zlib's fastest level, for output about the size of
// zlib's default level's.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class TPieceKind {
  Markup,  // between two texts: like the markup between the same texts before
  Text,    // a cell's text: may recur whole or in parts
};

class TPieceDeflater {
 public:
  // Deflated bytes go to sink in pieces of up to 64 KB.
  using TSink = std::function<void(std::string_view)>;
  explicit TPieceDeflater(TSink sink);
  ~TPieceDeflater();
  TPieceDeflater(const TPieceDeflater&) = delete;
  TPieceDeflater& operator=(const TPieceDeflater&) = delete;

  // Starts a new stream.
  void Reset();
  // The next bytes of the text.
  void Piece(std::string_view bytes, TPieceKind kind);
  // Ends the stream; every deflated byte has gone to the sink.
  void Finish();

  // After Finish: the CRC-32 of the stream's text, the text's size and the
  // deflated size.
  uint32_t Crc() const { return crc_; }
  uint64_t Size() const { return size_; }
  uint64_t Packed() const { return packed_; }

 private:
  struct TRecent {
    uint64_t position = 0;
    size_t size = 0;
    uint64_t hash = 0;
  };
  void Append(std::string_view bytes);
  void Slide(size_t room);
  size_t Reach(uint64_t at) const;
  size_t FromRecent(const TRecent& recent, uint64_t hash, const char* piece, size_t size, uint64_t start, bool whole,
                    uint32_t& distance) const;
  void Repeats(const char* piece, size_t size, uint64_t start, size_t from, bool search);
  void Take(uint32_t distance, size_t length, const char* end, bool pieceEnds);
  void Flush(const char* end);
  void Literal(char byte);
  void Match(uint32_t distance, size_t length);
  void WriteBlock(bool last);
  void Put(uint32_t bits, int count);
  void Drain();

  TSink sink_;
  // The text's last bytes, from at least 32 KB before the current piece:
  // repeats are found and checked here, and the CRC taken.
  std::unique_ptr<char[]> window_;
  size_t capacity_ = 0, filled_ = 0;
  uint64_t windowStart_ = 0;  // the text's position of window_[0]
  size_t checked_ = 0;        // window_ bytes in crc_
  // The repeat being continued: it ends at the end of the text so far.
  uint32_t distance_ = 0;
  size_t length_ = 0;
  uint32_t reps_[2] = {0, 0};  // distances of the last two repeats
  std::vector<TRecent> markup_, texts_;
  std::vector<uint32_t> quads_;  // by four bytes of text: where they were last
  // The block's symbols (a literal, or a repeat's length and distance) and
  // how often each code occurs.
  std::unique_ptr<uint32_t[]> symbols_;
  size_t symbolCount_ = 0;
  std::vector<uint32_t> literalCounts_, distanceCounts_;
  // Deflated bits not yet in out_, and out_ not yet given to the sink.
  uint64_t bits_ = 0;
  int bitCount_ = 0;
  std::string out_;
  size_t outSize_ = 0;
  uint32_t crc_ = 0;
  uint64_t size_ = 0, packed_ = 0;
};
