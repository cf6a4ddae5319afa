#include "platform/Disk.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>

namespace {
// The position of path's last separator, or npos.
size_t LastSeparator(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i)
    if (IsPathSeparator(path[i - 1])) return i - 1;
  return std::string::npos;
}
}  // namespace

std::string PathFolder(const std::string& path) {
  const size_t slash = LastSeparator(path);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string PathFileName(const std::string& path) {
  const size_t slash = LastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
}  // namespace

bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const std::string_view end = name.substr(name.size() - suffix.size());
  for (size_t i = 0; i < end.size(); ++i) {
    if (LowerAscii(end[i]) != LowerAscii(suffix[i])) return false;
  }
  return true;
}

// Temporary files are named ".varno_w." + kTempRandom random characters +
// ".tmp", whatever the name they replace: a name that is legal for a page
// is then always legal for its temporary file too, and the files a killed
// run left behind can be told from everything else in the folder.
namespace {
constexpr const char* kTempPrefix = ".varno_w.";
constexpr const char* kTempSuffix = ".tmp";
constexpr size_t kTempRandom = 12;
constexpr char kTempDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
}  // namespace

std::string NewTemporaryName() {
  thread_local std::random_device random;
  std::string name = kTempPrefix;
  for (size_t i = 0; i < kTempRandom; ++i) name += kTempDigits[random() % 36];
  return name + kTempSuffix;
}

bool IsTemporaryName(const std::string& name) {
  const size_t prefix = std::strlen(kTempPrefix), suffix = std::strlen(kTempSuffix);
  if (name.size() != prefix + kTempRandom + suffix) return false;
  if (name.compare(0, prefix, kTempPrefix) != 0 || name.compare(prefix + kTempRandom, suffix, kTempSuffix) != 0)
    return false;
  for (size_t i = prefix; i < prefix + kTempRandom; ++i)
    if (std::strchr(kTempDigits, name[i]) == nullptr || name[i] == '\0') return false;
  return true;
}

bool IAtomicFile::AppendPieces(std::span<const std::string_view> pieces) {
  size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  std::string joined;
  joined.reserve(size);
  for (const std::string_view piece : pieces) joined.append(piece);
  return Append(joined);
}

std::vector<std::string> IDisk::ListNames(const std::string& folder) {
  std::vector<std::string> names;
  for (TDirEntry& e : List(folder, "")) names.push_back(std::move(e.name));
  return names;
}

std::vector<TDirEntry> SortedByName(std::vector<TDirEntry> entries) {
  std::vector<uint32_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return entries[a].name < entries[b].name; });
  std::vector<TDirEntry> sorted;
  sorted.reserve(entries.size());
  for (const uint32_t k : order) sorted.push_back(std::move(entries[k]));
  return sorted;
}
