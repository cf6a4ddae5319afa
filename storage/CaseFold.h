#pragma once
// Letter case as the program's lists ignore it: ASCII A-Z and the windows-1251
// Cyrillic capitals (А..Я, Ё) fold to lower case; every other byte is itself.
// Two texts are equal under the lists' comparison exactly when their folded
// forms are equal bytes, so folded texts serve as keys of hash maps.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace case_fold_detail {
constexpr std::array<unsigned char, 256> MakeTable() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) {
    int f = c;
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF)) f = c + 32;
    if (c == 0xA8) f = 0xB8;
    t[static_cast<size_t>(c)] = static_cast<unsigned char>(f);
  }
  return t;
}
inline constexpr std::array<unsigned char, 256> kTable = MakeTable();
}  // namespace case_fold_detail

constexpr unsigned char FoldCase(unsigned char c) { return case_fold_detail::kTable[c]; }
inline unsigned char FoldCase(char c) { return FoldCase(static_cast<unsigned char>(c)); }

// The text with every byte folded.
std::string Folded(std::string_view text);
// Equal under folding.
bool SameFolded(std::string_view a, std::string_view b);
// A hash of the folded bytes: equal under folding gives equal hashes. Made
// afresh by every run, never stored.
uint32_t FoldedHash(std::string_view text);
// The same kind of hash of the bytes as they are.
uint64_t BytesHash(std::string_view text);
