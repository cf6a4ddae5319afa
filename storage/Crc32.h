#pragma once
// The CRC-32 of zip and gzip (zlib's crc32), computed with the processor's
// carry-less multiplication where it has one (every x86-64 processor since
// 2010): a tenth of the instructions of zlib's tables, which do the short
// pieces and serve where it is missing.
#include <cstddef>
#include <cstdint>

// crc: the CRC of the bytes before (0 for none).
uint32_t Crc32(uint32_t crc, const char* bytes, size_t size);
