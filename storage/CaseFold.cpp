#include "storage/CaseFold.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

#ifdef __SSE2__
// FoldCase of sixteen bytes at once: A-Z and 0xC0-0xDF gain 0x20, 0xA8
// gains 0x10.
__m128i FoldChunk(__m128i c) {
  const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
  // (c - first) < count as unsigned bytes, by a signed comparison.
  const auto inRange = [&](int first, int count) {
    const __m128i shifted = _mm_xor_si128(_mm_sub_epi8(c, _mm_set1_epi8(static_cast<char>(first))), bias);
    return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + count)));
  };
  const __m128i capital = _mm_or_si128(inRange('A', 26), inRange(0xC0, 32));
  const __m128i yo = _mm_cmpeq_epi8(c, _mm_set1_epi8(static_cast<char>(0xA8)));
  const __m128i add = _mm_or_si128(_mm_and_si128(capital, _mm_set1_epi8(0x20)), _mm_and_si128(yo, _mm_set1_epi8(0x10)));
  return _mm_add_epi8(c, add);
}
#endif

uint64_t LoadWord(const char* at) {
  uint64_t w;
  std::memcpy(&w, at, 8);
  return w;
}

// The last size % 8 bytes as a word, zero beyond them.
uint64_t LoadTail(const char* at, size_t size) {
  uint64_t w = 0;
  std::memcpy(&w, at, size);
  return w;
}

// Eight bytes at a time, each word mixed in by a multiplication; the end
// spreads every bit over the low ones, which index the tables. kLoose keys
// each byte by x | 0x20 (and | 0x10 beyond ASCII): FoldCase only ever adds
// 0x20 to a byte without it, or 0x10 to 0xA8, so texts equal under folding
// give the same words; the few other bytes it joins only cost a comparison.
template <bool kLoose>
uint64_t WordHash(std::string_view text) {
  constexpr uint64_t kCaseBits = 0x2020202020202020ull, kHigh = 0x8080808080808080ull;
  const auto word = [](uint64_t w) { return kLoose ? w | kCaseBits | ((w & kHigh) >> 3) : w; };
  uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) h = (h ^ word(LoadWord(text.data() + i))) * 0xBF58476D1CE4E5B9ull;
  if (i < text.size()) h = (h ^ word(LoadTail(text.data() + i, text.size() - i))) * 0xBF58476D1CE4E5B9ull;
  h ^= h >> 31;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 29;
  return h;
}

}  // namespace

std::string Folded(std::string_view text) {
  std::string r(text);
  char* bytes = r.data();
  const size_t size = r.size();
#ifdef __SSE2__
  if (size >= 16) {
    // Folding is idempotent, so the last sixteen bytes may overlap the chunk
    // before them.
    for (size_t i = 0;; i += 16) {
      const size_t at = i + 16 <= size ? i : size - 16;
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + at), FoldChunk(chunk));
      if (at + 16 >= size) break;
    }
    return r;
  }
#endif
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(FoldCase(bytes[i]));
  return r;
}

bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // names are mostly looked up as they are written
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

uint32_t FoldedHash(std::string_view text) { return static_cast<uint32_t>(WordHash<true>(text)); }

uint64_t BytesHash(std::string_view text) { return WordHash<false>(text); }
