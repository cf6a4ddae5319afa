#include "storage/Crc32.h"

#include <zlib.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VARNO_CRC_FOLD 1
#include <immintrin.h>
#endif

namespace {

uint32_t TableCrc(uint32_t crc, const char* bytes, size_t size) {
  return static_cast<uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(bytes), size));
}

#ifdef VARNO_CRC_FOLD

// Folds 64 bytes at a time into 512 bits by carry-less multiplication with
// x^n mod P for the polynomial's reflected form, then down to 128 bits, 64
// and the 32 of the CRC (a Barrett reduction). size: a multiple of 16, at
// least 64; crc without zlib's inversion. The constants are those of Intel's
// "Fast CRC Computation for Generic Polynomials Using PCLMULQDQ" for
// P = 0x04C11DB7.
#define VARNO_CRC_TARGET __attribute__((target("pclmul,sse4.1")))

// a * x^(128k) folded onto the next 128 bits.
VARNO_CRC_TARGET inline __m128i Fold(__m128i a, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11)), next);
}

VARNO_CRC_TARGET inline __m128i Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

VARNO_CRC_TARGET uint32_t FoldedCrc(uint32_t crc, const char* bytes, size_t size) {
  const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
  const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
  const __m128i barrett = _mm_set_epi64x(0x1f7011641, 0x1db710641);
  __m128i x1 = _mm_xor_si128(Load(bytes), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = Load(bytes + 16), x3 = Load(bytes + 32), x4 = Load(bytes + 48);
  bytes += 64;
  size -= 64;
  for (; size >= 64; bytes += 64, size -= 64) {
    x1 = Fold(x1, k1k2, Load(bytes));
    x2 = Fold(x2, k1k2, Load(bytes + 16));
    x3 = Fold(x3, k1k2, Load(bytes + 32));
    x4 = Fold(x4, k1k2, Load(bytes + 48));
  }
  x1 = Fold(x1, k3k4, x2);
  x1 = Fold(x1, k3k4, x3);
  x1 = Fold(x1, k3k4, x4);
  for (; size >= 16; bytes += 16, size -= 16) x1 = Fold(x1, k3k4, Load(bytes));
  // 128 bits to 64 (and 32 zero bits appended), then to 32.
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(k3k4, x1, 0x01));
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), _mm_srli_si128(x1, 4));
  const __m128i before = x1;
  x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10);
  x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x00);
  x1 = _mm_xor_si128(x1, before);
  return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

bool HasCarrylessMultiply() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  }();
  return has;
}

#endif

}  // namespace

uint32_t Crc32(uint32_t crc, const char* bytes, size_t size) {
#ifdef VARNO_CRC_FOLD
  constexpr size_t kFoldMinimum = 128;
  if (size >= kFoldMinimum && HasCarrylessMultiply()) {
    const size_t folded = size & ~size_t{15};
    // zlib's CRC is the folded one inverted before and after.
    crc = ~FoldedCrc(~crc, bytes, folded);
    return TableCrc(crc, bytes + folded, size - folded);
  }
#endif
  return TableCrc(crc, bytes, size);
}
