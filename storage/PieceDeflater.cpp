#include "storage/PieceDeflater.h"

#include <algorithm>
#include <cstring>

#include "storage/Crc32.h"

namespace {

constexpr size_t kWindow = 32768;  // the farthest a repeat may reach back
constexpr size_t kMinRepeat = 3, kMaxRepeat = 258;
constexpr size_t kOutputSize = 64 * 1024;
constexpr size_t kWindowCapacity = 256 * 1024;
// Bytes past the window's end that comparisons of eight bytes at a time may
// read (and ignore).
constexpr size_t kSlack = 8;
constexpr int kRecentBits = 12;
constexpr size_t kRecentSlots = size_t{1} << kRecentBits;
constexpr int kQuadBits = 15;
constexpr size_t kBlockSymbols = 16384;
constexpr size_t kMarkupKey = 16;  // markup is found by this many bytes of its start
constexpr int kLiteralCodes = 286, kDistanceCodes = 30, kLengthCodes = 19;
constexpr int kEndOfBlock = 256;
constexpr int kMaxCodeLength = 15, kMaxLengthCodeLength = 7;
constexpr uint32_t kRepeatMark = 0x80000000u;

constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                               193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a block's header gives the code lengths' code lengths.
const int kLengthCodeOrder[kLengthCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The symbol of every repeat length, and of every distance (by distance - 1
// up to 256, then by 256 + (distance - 1) / 128, as zlib tabulates them).
struct TSymbols {
  uint8_t length[kMaxRepeat + 1];
  uint8_t distance[512];
};

constexpr TSymbols MakeSymbols() {
  TSymbols symbols{};
  for (int symbol = 0; symbol < 28; ++symbol)
    for (int n = kLengthBase[symbol]; n < kLengthBase[symbol] + (1 << kLengthExtra[symbol]) && n < 258; ++n)
      symbols.length[n] = static_cast<uint8_t>(symbol);
  symbols.length[258] = 28;
  for (int symbol = 0; symbol < 30; ++symbol)
    for (int d = kDistanceBase[symbol]; d < kDistanceBase[symbol] + (1 << kDistanceExtra[symbol]); ++d)
      symbols.distance[d - 1 < 256 ? d - 1 : 256 + ((d - 1) >> 7)] = static_cast<uint8_t>(symbol);
  return symbols;
}

constexpr TSymbols kSymbols = MakeSymbols();

int DistanceSymbol(uint32_t distance) {
  return kSymbols.distance[distance - 1 < 256 ? distance - 1 : 256 + ((distance - 1) >> 7)];
}

// ---- Huffman codes -------------------------------------------------------

// Code lengths of at most limit bits for symbols that occur counts times
// (each symbol that occurs gets a code): a Huffman code, built again from
// halved counts while it is too deep. At least two symbols occur.
std::vector<uint8_t> CodeLengths(std::vector<uint32_t> counts, int limit) {
  std::vector<uint8_t> lengths(counts.size(), 0);
  for (;;) {
    std::vector<std::pair<uint32_t, size_t>> leaves;  // count, symbol
    for (size_t symbol = 0; symbol < counts.size(); ++symbol)
      if (counts[symbol]) leaves.emplace_back(counts[symbol], symbol);
    std::sort(leaves.begin(), leaves.end());
    // The two lightest of the leaves and the nodes made so far (which are
    // made in order of weight) become a node, until one is left.
    const size_t m = leaves.size();
    std::vector<uint64_t> weight(2 * m - 1);
    std::vector<size_t> parent(2 * m - 1, 0);
    for (size_t k = 0; k < m; ++k) weight[k] = leaves[k].first;
    size_t nextLeaf = 0, nextNode = m, made = m;
    auto lightest = [&]() {
      if (nextLeaf < m && (nextNode >= made || weight[nextLeaf] <= weight[nextNode])) return nextLeaf++;
      return nextNode++;
    };
    for (; made < 2 * m - 1; ++made) {
      const size_t a = lightest(), b = lightest();
      weight[made] = weight[a] + weight[b];
      parent[a] = parent[b] = made;
    }
    std::vector<int> depth(2 * m - 1, 0);
    int deepest = 0;
    for (size_t k = 2 * m - 1; k-- > 0;) {
      if (k != 2 * m - 2) depth[k] = depth[parent[k]] + 1;
      if (k < m) deepest = std::max(deepest, depth[k]);
    }
    if (deepest <= limit) {
      for (size_t k = 0; k < m; ++k) lengths[leaves[k].second] = static_cast<uint8_t>(depth[k]);
      return lengths;
    }
    for (uint32_t& count : counts)
      if (count) count = (count + 1) / 2;
  }
}

// Huffman codes go out from their most significant bit; the stream is
// filled from the least significant.
uint32_t Reversed(uint32_t code, int count) {
  uint32_t reversed = 0;
  for (int i = 0; i < count; ++i) reversed |= ((code >> i) & 1) << (count - 1 - i);
  return reversed;
}

// The canonical codes of these lengths, reversed for the stream.
std::vector<uint32_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
  int perLength[kMaxCodeLength + 1] = {};
  for (uint8_t length : lengths) ++perLength[length];
  perLength[0] = 0;
  uint32_t next[kMaxCodeLength + 2] = {};
  uint32_t code = 0;
  for (int bits = 1; bits <= kMaxCodeLength; ++bits) {
    code = (code + static_cast<uint32_t>(perLength[bits - 1])) << 1;
    next[bits] = code;
  }
  std::vector<uint32_t> codes(lengths.size(), 0);
  for (size_t symbol = 0; symbol < lengths.size(); ++symbol)
    if (lengths[symbol]) codes[symbol] = Reversed(next[lengths[symbol]]++, lengths[symbol]);
  return codes;
}

std::vector<uint8_t> FixedLiteralLengths() {
  std::vector<uint8_t> lengths(288);
  for (int symbol = 0; symbol < 288; ++symbol) lengths[symbol] = symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
  return lengths;
}

// Makes at least two symbols occur, as a Huffman code needs.
void AtLeastTwo(std::vector<uint32_t>& counts) {
  size_t used = 0;
  for (uint32_t count : counts) used += count ? 1 : 0;
  for (size_t symbol = 0; used < 2; ++symbol)
    if (!counts[symbol]) {
      counts[symbol] = 1;
      ++used;
    }
}

// A run of code lengths: the symbol (a length, or 16, 17, 18 for repeats),
// its extra bits' value and count.
struct TLengthRun {
  int symbol, extra, extraBits;
};

std::vector<TLengthRun> LengthRuns(const std::vector<uint8_t>& lengths) {
  std::vector<TLengthRun> runs;
  for (size_t i = 0; i < lengths.size();) {
    const int value = lengths[i];
    size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == value) ++run;
    i += run;
    if (value == 0) {
      for (; run >= 11; run -= std::min<size_t>(run, 138)) runs.push_back({18, static_cast<int>(std::min<size_t>(run, 138) - 11), 7});
      if (run >= 3) {
        runs.push_back({17, static_cast<int>(run - 3), 3});
        run = 0;
      }
    } else {
      runs.push_back({value, 0, 0});
      --run;
      for (; run >= 3; run -= std::min<size_t>(run, 6)) runs.push_back({16, static_cast<int>(std::min<size_t>(run, 6) - 3), 2});
    }
    for (; run > 0; --run) runs.push_back({value, 0, 0});
  }
  return runs;
}

uint64_t PieceHash(const char* bytes, size_t size) {
  uint64_t hash = size * 0x9E3779B97F4A7C15ull;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
  }
  for (; i < size; ++i) hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 0x100000001B3ull;
  return hash;
}

uint32_t QuadHash(const char* bytes) {
  uint32_t quad;
  std::memcpy(&quad, bytes, 4);
  return (quad * 2654435761u) >> (32 - kQuadBits);
}

// The few calls in the inner loops, inlined whatever the compiler thinks.
#if defined(__GNUC__) || defined(__clang__)
#define VARNO_HOT inline __attribute__((always_inline))
#else
#define VARNO_HOT inline
#endif

// Four bytes of a word, least significant first.
VARNO_HOT void StoreWord(char* at, uint32_t word) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                                  static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
  std::memcpy(at, bytes, 4);
}

// How many bytes a and b have in common, up to limit; b may overlap a (a
// repeat of what it repeats itself), as deflate allows.
VARNO_HOT size_t Common(const char* a, const char* b, size_t limit) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Eight bytes at a time, the last eight reaching into the window's slack.
  for (size_t k = 0; k < limit; k += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + k, 8);
    std::memcpy(&y, b + k, 8);
    if (x != y) return std::min(limit, k + static_cast<size_t>(__builtin_ctzll(x ^ y) >> 3));
  }
  return limit;
#else
  size_t k = 0;
  while (k < limit && a[k] == b[k]) ++k;
  return k;
#endif
}

}  // namespace

TPieceDeflater::TPieceDeflater(TSink sink)
    : sink_(std::move(sink)),
      window_(new char[kWindowCapacity + kSlack]()),
      capacity_(kWindowCapacity),
      markup_(kRecentSlots),
      texts_(kRecentSlots),
      quads_(size_t{1} << kQuadBits),
      symbols_(new uint32_t[kBlockSymbols]),
      literalCounts_(kLiteralCodes),
      distanceCounts_(kDistanceCodes),
      out_(kOutputSize + 16, '\0') {
  Reset();
}

TPieceDeflater::~TPieceDeflater() = default;

void TPieceDeflater::Reset() {
  filled_ = checked_ = 0;
  windowStart_ = 0;
  distance_ = 0;
  length_ = 0;
  reps_[0] = reps_[1] = 0;
  std::fill(markup_.begin(), markup_.end(), TRecent());
  std::fill(texts_.begin(), texts_.end(), TRecent());
  std::fill(quads_.begin(), quads_.end(), 0);
  symbolCount_ = 0;
  std::fill(literalCounts_.begin(), literalCounts_.end(), 0);
  std::fill(distanceCounts_.begin(), distanceCounts_.end(), 0);
  bits_ = 0;
  bitCount_ = 0;
  outSize_ = 0;
  crc_ = 0;
  size_ = packed_ = 0;
}

// ---- The text --------------------------------------------------------------

// Keeps the last 32 KB of the text and makes room for more.
void TPieceDeflater::Slide(size_t room) {
  crc_ = Crc32(crc_, window_.get() + checked_, filled_ - checked_);
  const size_t keep = std::min(filled_, kWindow);
  windowStart_ += filled_ - keep;
  if (keep + room > capacity_) {
    const size_t capacity = std::max(keep + room, capacity_ * 2);
    std::unique_ptr<char[]> window(new char[capacity + kSlack]());
    std::memcpy(window.get(), window_.get() + filled_ - keep, keep);
    window_ = std::move(window);
    capacity_ = capacity;
  } else {
    std::memmove(window_.get(), window_.get() + filled_ - keep, keep);
  }
  filled_ = checked_ = keep;
}

void TPieceDeflater::Append(std::string_view bytes) {
  if (filled_ + bytes.size() > capacity_) Slide(bytes.size());
  std::memcpy(window_.get() + filled_, bytes.data(), bytes.size());
  filled_ += bytes.size();
  size_ += bytes.size();
}

// The farthest back a repeat starting at the text's position at may reach.
VARNO_HOT size_t TPieceDeflater::Reach(uint64_t at) const { return static_cast<size_t>(std::min<uint64_t>(kWindow, at - windowStart_)); }

// ---- Symbols -----------------------------------------------------------------

VARNO_HOT void TPieceDeflater::Put(uint32_t bits, int count) {
  bits_ |= static_cast<uint64_t>(bits) << bitCount_;
  bitCount_ += count;
  if (bitCount_ < 32) return;
  StoreWord(&out_[outSize_], static_cast<uint32_t>(bits_));
  outSize_ += 4;
  bits_ >>= 32;
  bitCount_ -= 32;
  if (outSize_ >= kOutputSize) Drain();
}


VARNO_HOT void TPieceDeflater::Literal(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  symbols_[symbolCount_++] = value;
  ++literalCounts_[value];
  if (symbolCount_ == kBlockSymbols) WriteBlock(false);
}

// A repeat's symbol holds its distance's code, its length and its distance
// less one.
VARNO_HOT void TPieceDeflater::Match(uint32_t distance, size_t length) {
  const auto distanceSymbol = static_cast<uint32_t>(DistanceSymbol(distance));
  symbols_[symbolCount_++] = kRepeatMark | distanceSymbol << 25 | static_cast<uint32_t>(length) << 16 | (distance - 1);
  ++literalCounts_[257 + kSymbols.length[length]];
  ++distanceCounts_[distanceSymbol];
  if (symbolCount_ == kBlockSymbols) WriteBlock(false);
}

// ---- Finding repeats -------------------------------------------------------

void TPieceDeflater::Piece(std::string_view bytes, TPieceKind kind) {
  const size_t n = bytes.size();
  if (n == 0) return;
  Append(bytes);
  const char* const s = window_.get() + filled_ - n;
  const uint64_t start = windowStart_ + filled_ - n;
  const bool text = kind == TPieceKind::Text;
  // The repeat goes on as far as the piece agrees with what followed its
  // source.
  size_t i = length_ ? Common(s, s - distance_, n) : 0;
  if (i == n) {
    length_ += n;
    return;
  }
  // Markup is looked up by its start among the recent markup (the markup of
  // the row before), and goes on with the longer of the two repeats; a text
  // that goes on with none is looked up whole. Either is remembered.
  if (!text || i == 0) {
    const uint64_t hash = PieceHash(s, text ? n : std::min(n, kMarkupKey));
    // The top bits of the hash: its best mixed.
    TRecent& recent = (text ? texts_ : markup_)[hash >> (64 - kRecentBits)];
    uint32_t distance = 0;
    const size_t found = FromRecent(recent, hash, s, n, start, text, distance);
    if (found > i) {
      if (length_) Flush(s);
      distance_ = distance;
      i = found;
    }
    recent = {start, n, hash};
  }
  length_ += i;
  // One byte that differs (in a row's number), and the repeat often goes on
  // from the same place after it.
  while (i < n && length_ > 0 && i + 1 < n) {
    const size_t more = Common(s + i + 1, s + i + 1 - distance_, n - i - 1);
    if (more < kMinRepeat && i + 1 + more < n) break;
    Flush(s + i);
    Literal(s[i]);
    length_ = more;
    i += 1 + more;
  }
  if (i == n) return;
  Flush(s + i);
  Repeats(s, n, start, i, text);
}

// How far the piece repeats a recent one (a text only whole, markup from its
// start as far as they agree), and from how far back; 0 when it does not.
size_t TPieceDeflater::FromRecent(const TRecent& recent, uint64_t hash, const char* piece, size_t size, uint64_t start,
                                  bool whole, uint32_t& distance) const {
  if (recent.hash != hash || recent.position < windowStart_ || recent.position >= start) return 0;
  if (start - recent.position > Reach(start)) return 0;
  distance = static_cast<uint32_t>(start - recent.position);
  const char* source = piece - distance;
  if (whole) return recent.size == size && std::memcmp(piece, source, size) == 0 ? size : 0;
  const size_t length = Common(piece, source, size);
  return length >= kMinRepeat ? length : 0;
}

// The rest of the piece from from: repeats of the places the last two
// repeats came from, and in a text of the last place of its next four bytes;
// else a literal.
void TPieceDeflater::Repeats(const char* s, size_t n, uint64_t start, size_t i, bool search) {
  // The window's bytes before the piece, as far as a repeat may reach.
  const size_t behind = static_cast<size_t>(std::min<uint64_t>(start - windowStart_, kWindow));
  // Within a text, the last repeats' places are tried where a repeat may
  // continue, after another one (in markup, everywhere).
  bool afterRepeat = true;
  while (i < n) {
    const size_t reach = std::min(kWindow, behind + i);
    size_t best = 0;
    uint32_t bestDistance = 0;
    // (A distance of 0, no repeat yet, wraps round to beyond reach.)
    const uint32_t d0 = reps_[0], d1 = reps_[1];
    if (afterRepeat || !search) {
      if (d0 - 1u < reach && s[i] == *(s + i - d0)) {
        best = Common(s + i, s + i - d0, n - i);
        bestDistance = d0;
      }
      if (d1 - 1u < reach && s[i] == *(s + i - d1)) {
        const size_t common = Common(s + i, s + i - d1, n - i);
        if (common > best) {
          best = common;
          bestDistance = d1;
        }
      }
    }
    if (search && n - i >= 4) {
      uint32_t& last = quads_[QuadHash(s + i)];
      const auto here = static_cast<uint32_t>(start + i);
      const uint32_t d = here - last;
      last = here;
      if (d - 1u < reach && s[i] == *(s + i - d)) {
        const size_t common = Common(s + i, s + i - d, n - i);
        if (common >= 4 && common > best) {
          best = common;
          bestDistance = d;
        }
      }
    }
    afterRepeat = best >= kMinRepeat || (best > 0 && i + best == n);
    if (afterRepeat) {
      Take(bestDistance, best, s + i + best, i + best == n);
      i += best;
      continue;
    }
    Literal(s[i]);
    ++i;
  }
}

// A repeat of length bytes from distance back, which ends at end; one that
// ends with the piece may go on into the next.
VARNO_HOT void TPieceDeflater::Take(uint32_t distance, size_t length, const char* end, bool pieceEnds) {
  distance_ = distance;
  length_ = length;
  if (!pieceEnds) Flush(end);
}

// Writes the repeat that ends at end: as repeats of at most 258 bytes, a
// short one as its bytes.
VARNO_HOT void TPieceDeflater::Flush(const char* end) {
  size_t left = length_;
  length_ = 0;
  if (left < kMinRepeat) {
    for (const char* byte = end - left; byte < end; ++byte) Literal(*byte);
    return;
  }
  while (left > 0) {
    size_t n = std::min(left, kMaxRepeat);
    if (left > n && left - n < kMinRepeat) n = left - kMinRepeat;
    Match(distance_, n);
    left -= n;
  }
  if (distance_ != reps_[0]) {
    reps_[1] = reps_[0];
    reps_[0] = distance_;
  }
}

// ---- Coding ------------------------------------------------------------------


// Writes the block's symbols with codes made for them, or the fixed codes
// when those come out shorter.
void TPieceDeflater::WriteBlock(bool last) {
  ++literalCounts_[kEndOfBlock];
  AtLeastTwo(literalCounts_);
  AtLeastTwo(distanceCounts_);
  std::vector<uint8_t> literalLengths = CodeLengths(literalCounts_, kMaxCodeLength);
  std::vector<uint8_t> distanceLengths = CodeLengths(distanceCounts_, kMaxCodeLength);
  size_t literals = kLiteralCodes, distances = kDistanceCodes;
  while (literals > 257 && literalLengths[literals - 1] == 0) --literals;
  while (distances > 1 && distanceLengths[distances - 1] == 0) --distances;
  std::vector<uint8_t> all(literalLengths.begin(), literalLengths.begin() + static_cast<ptrdiff_t>(literals));
  all.insert(all.end(), distanceLengths.begin(), distanceLengths.begin() + static_cast<ptrdiff_t>(distances));
  const std::vector<TLengthRun> runs = LengthRuns(all);
  std::vector<uint32_t> runCounts(kLengthCodes, 0);
  for (const TLengthRun& run : runs) ++runCounts[static_cast<size_t>(run.symbol)];
  AtLeastTwo(runCounts);
  const std::vector<uint8_t> runLengths = CodeLengths(runCounts, kMaxLengthCodeLength);
  size_t lengthCodes = kLengthCodes;
  while (lengthCodes > 4 && runLengths[static_cast<size_t>(kLengthCodeOrder[lengthCodes - 1])] == 0) --lengthCodes;

  // Compare the two codings by their bits (the extra bits are the same).
  const std::vector<uint8_t> fixedLengths = FixedLiteralLengths();
  uint64_t dynamicBits = 14 + 3 * lengthCodes, fixedBits = 0;
  for (const TLengthRun& run : runs) dynamicBits += runLengths[static_cast<size_t>(run.symbol)] + static_cast<uint64_t>(run.extraBits);
  for (int symbol = 0; symbol < kLiteralCodes; ++symbol) {
    dynamicBits += uint64_t{literalCounts_[symbol]} * literalLengths[symbol];
    fixedBits += uint64_t{literalCounts_[symbol]} * fixedLengths[symbol];
  }
  for (int symbol = 0; symbol < kDistanceCodes; ++symbol) {
    dynamicBits += uint64_t{distanceCounts_[symbol]} * distanceLengths[symbol];
    fixedBits += uint64_t{distanceCounts_[symbol]} * 5;
  }
  const bool fixed = fixedBits <= dynamicBits;
  Put(last ? 1 : 0, 1);
  if (fixed) {
    Put(1, 2);
    literalLengths = fixedLengths;
    distanceLengths.assign(kDistanceCodes, 5);
  } else {
    Put(2, 2);
    Put(static_cast<uint32_t>(literals - 257), 5);
    Put(static_cast<uint32_t>(distances - 1), 5);
    Put(static_cast<uint32_t>(lengthCodes - 4), 4);
    for (size_t k = 0; k < lengthCodes; ++k) Put(runLengths[static_cast<size_t>(kLengthCodeOrder[k])], 3);
    const std::vector<uint32_t> runCodes = CanonicalCodes(runLengths);
    for (const TLengthRun& run : runs) {
      const auto symbol = static_cast<size_t>(run.symbol);
      Put(runCodes[symbol] | static_cast<uint32_t>(run.extra) << runLengths[symbol], runLengths[symbol] + run.extraBits);
    }
  }
  // The codes in arrays of this function's own, which the compiler knows
  // no byte written out can change.
  uint32_t literalCodes[288], distanceCodes[kDistanceCodes];
  uint8_t literalBits[288], distanceBits[kDistanceCodes];
  const std::vector<uint32_t> literalCanonical = CanonicalCodes(literalLengths);
  const std::vector<uint32_t> distanceCanonical = CanonicalCodes(distanceLengths);
  for (size_t symbol = 0; symbol < literalLengths.size(); ++symbol) {
    literalCodes[symbol] = literalCanonical[symbol];
    literalBits[symbol] = literalLengths[symbol];
  }
  for (size_t symbol = 0; symbol < kDistanceCodes; ++symbol) {
    distanceCodes[symbol] = distanceCanonical[symbol];
    distanceBits[symbol] = distanceLengths[symbol];
  }
  // Each repeat length's code with its extra bits, for this block.
  uint32_t lengthBits[kMaxRepeat + 1];
  int lengthCount[kMaxRepeat + 1];
  for (size_t length = kMinRepeat; length <= kMaxRepeat; ++length) {
    const int symbol = kSymbols.length[length];
    const size_t code = static_cast<size_t>(257 + symbol);
    lengthBits[length] = literalCodes[code] | static_cast<uint32_t>(length - static_cast<size_t>(kLengthBase[symbol]))
                                                 << literalBits[code];
    lengthCount[length] = literalBits[code] + kLengthExtra[symbol];
  }
  // The bits in locals, which the compiler keeps in registers through the
  // loop.
  uint64_t bits = bits_;
  int count = bitCount_;
  size_t size = outSize_;
  char* const out = out_.data();
  auto put = [&](uint32_t value, int n) {
    bits |= static_cast<uint64_t>(value) << count;
    count += n;
    if (count < 32) return;
    StoreWord(out + size, static_cast<uint32_t>(bits));
    size += 4;
    bits >>= 32;
    count -= 32;
    if (size >= kOutputSize) {
      outSize_ = size;
      Drain();
      size = 0;
    }
  };
  for (size_t k = 0; k < symbolCount_; ++k) {
    const uint32_t symbol = symbols_[k];
    if (!(symbol & kRepeatMark)) {
      put(literalCodes[symbol], literalBits[symbol]);
      continue;
    }
    const uint32_t length = (symbol >> 16) & 0x1FF, distance = (symbol & 0x7FFF) + 1;
    put(lengthBits[length], lengthCount[length]);
    const auto distanceSymbol = static_cast<int>((symbol >> 25) & 0x1F);
    const auto d = static_cast<size_t>(distanceSymbol);
    put(distanceCodes[d] | (distance - static_cast<uint32_t>(kDistanceBase[distanceSymbol])) << distanceBits[d],
        distanceBits[d] + kDistanceExtra[distanceSymbol]);
  }
  put(literalCodes[kEndOfBlock], literalBits[kEndOfBlock]);
  bits_ = bits;
  bitCount_ = count;
  outSize_ = size;
  symbolCount_ = 0;
  std::fill(literalCounts_.begin(), literalCounts_.end(), 0);
  std::fill(distanceCounts_.begin(), distanceCounts_.end(), 0);
}

void TPieceDeflater::Drain() {
  if (outSize_ == 0) return;
  sink_(std::string_view(out_.data(), outSize_));
  packed_ += outSize_;
  outSize_ = 0;
}

void TPieceDeflater::Finish() {
  Flush(window_.get() + filled_);
  WriteBlock(true);
  // The last bits, to a whole byte.
  for (int left = bitCount_; left > 0; left -= 8) {
    out_[outSize_++] = static_cast<char>(bits_ & 0xFF);
    bits_ >>= 8;
  }
  bitCount_ = 0;
  bits_ = 0;
  Drain();
  crc_ = Crc32(crc_, window_.get() + checked_, filled_ - checked_);
  checked_ = filled_;
}
