#pragma once
// An ordered list of 8-bit text lines, the collection behind almost every list
// of the program. Lines compare case-insensitively (ASCII and the Cyrillic
// letters of windows-1251), then as unsigned bytes.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Disk.h"
#include "storage/CaseFold.h"

// Compares two texts with ASCII A-Z and windows-1251 Cyrillic capitals folded
// to lower case; <0, 0 or >0. A text that is a prefix of another is smaller.
int CompareText(const std::string& a, const std::string& b);
bool SameText(const std::string& a, const std::string& b);

// The positions of texts in the order of a sorted list that ignores
// duplicates: letter case ignored, equal texts in their order, and of texts
// equal under it only the first. Each text is folded once.
std::vector<size_t> SortedDistinct(const std::vector<std::string_view>& texts);
// The texts themselves in that order.
std::vector<std::string_view> SortedDistinctTexts(const std::vector<std::string_view>& texts);

enum class TDuplicates { dupIgnore, dupAccept };

class TStringList {
 public:
  TStringList() = default;
  explicit TStringList(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  bool Sorted() const { return sorted_; }
  // Switching on sorts the list at once (stably) and keeps it sorted.
  void SetSorted(bool sorted);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates d) { duplicates_ = d; }

  // Unsorted: appends and returns the new index. Sorted: inserts at the sorted
  // place (after equal lines under dupAccept, keeping insertion order stable);
  // under dupIgnore an equal line present already returns its index.
  int Add(const std::string& s);
  int Add(std::string&& s);
  // Sorted: the same as adding each line in turn, in time n + m log m.
  void AddStrings(const TStringList& other);
  // The same, taking the lines of other over (other ends empty).
  void AddStrings(TStringList&& other);
  void Assign(const TStringList& other);
  void Clear() { lines_.clear(); }
  void Delete(int index);

  int Count() const { return static_cast<int>(lines_.size()); }
  bool Empty() const { return lines_.empty(); }
  // Bounds-checked access; throws "List index out of bounds (%d)".
  const std::string& Strings(int index) const;
  const std::string& operator[](int index) const { return Strings(index); }
  // Throws "Operation not allowed on sorted string list" on a sorted list.
  void Put(int index, std::string s);

  // Stable sort (equal lines keep their order). No-op on a sorted list.
  void Sort();
  // Sorted: binary search; otherwise a scan from index 0. -1 when absent.
  int IndexOf(const std::string& s) const;
  // Sorted: finds the first line comparing equal; fills the insert position.
  bool Find(const std::string& s, int& index) const;

  // name=value access: the name is the text before the first "=".
  std::string Names(int index) const;
  int IndexOfName(const std::string& name) const;
  std::string Values(const std::string& name) const;

  // Loading clears the list and cuts the text at CR, LF or CR LF.
  // Throws EFOpenError ("Cannot open file %s") when the file cannot be read.
  void LoadFromFile(IDisk& disk, const std::string& path);
  void SetText(const std::string& text);
  // Every line followed by CR LF; the file is replaced atomically (synced to
  // disk first when durable). Throws EFCreateError ("Cannot create file %s").
  void SaveToFile(IDisk& disk, const std::string& path, bool durable = true) const;
  std::string Text() const;

  const std::vector<std::string>& Lines() const { return lines_; }
  std::vector<std::string>::const_iterator begin() const { return lines_.begin(); }
  std::vector<std::string>::const_iterator end() const { return lines_.end(); }

 private:
  void CheckIndex(int index) const;
  void MergeSorted(std::vector<std::string> incoming);
  std::vector<std::string> lines_;
  bool sorted_ = false;
  TDuplicates duplicates_ = TDuplicates::dupIgnore;
};
