#pragma once
// A 64-bit FNV-1a digest, as hex: enough to tell changed inputs from
// unchanged ones (it guards against mistakes, not against an attacker).
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class TDigest {
 public:
  TDigest& Add(std::string_view bytes) {
    for (const unsigned char c : bytes) hash_ = (hash_ ^ c) * kPrime;
    // The length closes every part, so that parts cannot run into each other.
    const uint64_t size = bytes.size();
    for (int i = 0; i < 8; ++i) hash_ = (hash_ ^ ((size >> (8 * i)) & 0xff)) * kPrime;
    return *this;
  }
  std::string Hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
    return text;
  }

 private:
  static constexpr uint64_t kPrime = 0x100000001b3ULL;
  uint64_t hash_ = 0xcbf29ce484222325ULL;
};
