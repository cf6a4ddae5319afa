#include "storage/CaseFold.h"

std::string Folded(std::string_view text) {
  std::string r(text);
  for (char& c : r) c = static_cast<char>(FoldCase(c));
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

uint32_t FoldedHash(std::string_view text) {
  uint32_t h = 2166136261u;
  for (char c : text) {
    h ^= FoldCase(c);
    h *= 16777619u;
  }
  return h;
}
