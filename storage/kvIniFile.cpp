#include "storage/kvIniFile.h"

#include <array>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/Errors.h"
#include "storage/PositionIndex.h"
#include "storage/kvStrUtils.h"

namespace {

// Section and key names match under the string list's folding (CompareText).
using TFoldedIndex = TPositionIndex<TFoldedKeys>;

// The name part of a stored line: the text before its first "=". Lines
// without "=" have none and never match a key.
bool KeyNameOf(std::string_view line, std::string_view& name) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  name = line.substr(0, eq);
  return true;
}

// Where a document's lines are kept: the loaded text, which most lines are
// views into as they stand in it, and each line made or changed since, kept
// whole. A deque keeps every text in its place as it grows; a changed line
// stays until the document is gone.
class TLineStore {
 public:
  std::string_view Keep(std::string text) {
    texts_.push_back(std::move(text));
    return texts_.back();
  }

 private:
  std::deque<std::string> texts_;
};

// Name parts of a section's lines, fetched by position for the key index.
struct TLineKeys {
  const std::vector<std::string_view>* lines;
  std::string_view operator()(int position) const {
    std::string_view keyName;
    KeyNameOf((*lines)[static_cast<size_t>(position)], keyName);
    return keyName;
  }
};

// One section: its name as written between the brackets and its lines in
// file order, each "name=value" as loaded, kept in the document's store. The
// key index is built on the first key look-up, so sections that are only
// listed never pay for it.
struct TSection {
  std::string name;
  std::vector<std::string_view> lines;
  // The section's values sorted, each once, while the lines stay the same.
  std::optional<std::vector<std::string_view>> sortedValues;

  TSection(std::string sectionName, TLineStore& store) : name(std::move(sectionName)), store_(&store) {}

  // Index of the first line whose name part equals ident (case ignored), -1 if none.
  int FindKey(std::string_view ident) {
    EnsureKeyIndex();
    return keys_.Find(ident, KeyAt());
  }

  void Append(std::string line) { AppendKept(store_->Keep(std::move(line))); }

  // A line that is kept in the store already.
  void AppendKept(std::string_view line) {
    lines.push_back(line);
    sortedValues.reset();
    numbered_ = TNumbered::Unknown;
    std::string_view keyName;
    if (keysBuilt_ && KeyNameOf(lines.back(), keyName)) AddKey(lines.size() - 1, keyName);
  }

  // Whether a name stands on more than one line (its first line answers).
  bool RepeatsKeys() {
    if (!keysBuilt_) {
      if (numbered_ == TNumbered::Unknown) numbered_ = NumberedInOrder() ? TNumbered::Yes : TNumbered::No;
      if (numbered_ == TNumbered::Yes) return false;
    }
    EnsureKeyIndex();
    return repeats_;
  }

  // The new line has the replaced line's name (up to letter case), so the
  // index stays valid.
  void Replace(int index, std::string line) {
    lines[static_cast<size_t>(index)] = store_->Keep(std::move(line));
    sortedValues.reset();
  }

  void Erase(int index) {
    lines.erase(lines.begin() + index);
    sortedValues.reset();
    numbered_ = TNumbered::Unknown;
    keysBuilt_ = false;  // positions moved; rebuilt on the next look-up
  }

 private:
  TLineKeys KeyAt() const { return TLineKeys{&lines}; }

  // Whether line i is named prefix + i for every i (the numbered lists of a
  // report: programs, devices). Such names differ even with letter case
  // ignored, which is told without building the key index.
  bool NumberedInOrder() const {
    std::string_view first;
    if (lines.empty() || !KeyNameOf(lines[0], first) || first.empty() || first.back() != '0') return false;
    const std::string_view prefix = first.substr(0, first.size() - 1);
    // The number of the line, its decimal digits counted up in place.
    char digits[24] = {'0'};
    size_t count = 1;
    for (size_t i = 1; i < lines.size(); ++i) {
      size_t at = count;
      while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
      if (at == 0) {
        std::memmove(digits + 1, digits, count++);
        digits[0] = '1';
      } else {
        ++digits[at - 1];
      }
      const std::string_view line = lines[i];
      const size_t nameSize = prefix.size() + count;
      if (line.size() <= nameSize || line[nameSize] != '=' ||
          std::memcmp(line.data() + prefix.size(), digits, count) != 0 ||
          std::memcmp(line.data(), prefix.data(), prefix.size()) != 0)
        return false;
    }
    return true;
  }

  void EnsureKeyIndex() {
    if (keysBuilt_) return;
    keys_.Clear();
    keys_.Reserve(lines.size());
    repeats_ = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string_view keyName;
      if (KeyNameOf(lines[i], keyName)) AddKey(i, keyName);
    }
    keysBuilt_ = true;
  }

  void AddKey(size_t position, std::string_view keyName) {
    const int at = static_cast<int>(position);
    if (keys_.Add(at, keyName, KeyAt()) != at) repeats_ = true;
  }

  TLineStore* store_;
  TFoldedIndex keys_;
  bool keysBuilt_ = false;
  bool repeats_ = false;
  // Whether NumberedInOrder holds, once asked, until the lines change.
  enum class TNumbered { Unknown, Yes, No } numbered_ = TNumbered::Unknown;
};

std::vector<std::string> Copied(const std::vector<std::string_view>& lines) {
  return std::vector<std::string>(lines.begin(), lines.end());
}

TStringList ToStringList(const std::vector<std::string_view>& lines) { return TStringList(Copied(lines)); }

}  // namespace

// ---- Section index ---------------------------------------------------------------

// Section names fetched by position for the name index.
struct TSectionNames {
  const std::vector<std::unique_ptr<TSection>>* items;
  std::string_view operator()(int position) const { return (*items)[static_cast<size_t>(position)]->name; }
};

// The document's sections in file order with a hash index of their names.
// After a load no two names are equal up to letter case, and nothing adds a
// second one later, so the index finds the same section a scan would. The
// sections' lines are kept in its store.
class TSectionList {
 public:
  TSectionList() = default;
  TSectionList(const TSectionList&) = delete;
  TSectionList& operator=(const TSectionList&) = delete;

  // Keeps a loaded text for its lines to be views into.
  std::string_view KeepText(std::string text) { return store_.Keep(std::move(text)); }

  int Count() const { return static_cast<int>(items_.size()); }
  TSection& At(int index) { return *items_[static_cast<size_t>(index)]; }
  const TSection& At(int index) const { return *items_[static_cast<size_t>(index)]; }

  int Find(std::string_view name) { return index_.Find(name, NameAt()); }

  TSection& Append(std::string name) {
    items_.push_back(std::make_unique<TSection>(std::move(name), store_));
    const int position = Count() - 1;
    index_.Add(position, items_.back()->name, NameAt());
    return *items_.back();
  }

  void Erase(int index) {
    items_.erase(items_.begin() + index);
    RebuildIndex();
  }

  void Clear() {
    items_.clear();
    index_.Clear();
  }

  // Keeps one section of each name: the earlier one, unless the handler
  // answers false for a pair, which keeps the later one. The dropped section's
  // lines are lost. Linear: a hash map of the survivors stands for the sorted
  // copy in which equal names meet. True when a section was dropped.
  bool RemoveDuplicates(const TkvIniFile::TDuplicateSectionEvent& onDuplicate) {
    if (Count() < 2) {
      RebuildIndex();
      return false;
    }
    std::vector<bool> dropped(items_.size(), false);
    bool any = false;
    TFoldedIndex survivors;
    for (int i = 0; i < Count(); ++i) {
      int* survivor = survivors.Lookup(At(i).name, NameAt());
      if (!survivor) {
        survivors.Add(i, At(i).name, NameAt());
        continue;
      }
      any = true;
      if (KeepEarlier(onDuplicate, At(*survivor), At(i))) {
        dropped[static_cast<size_t>(i)] = true;
      } else {
        dropped[static_cast<size_t>(*survivor)] = true;
        *survivor = i;
      }
    }
    if (any) Compact(dropped);
    RebuildIndex();
    return any;
  }

 private:
  static bool KeepEarlier(const TkvIniFile::TDuplicateSectionEvent& onDuplicate, const TSection& earlier,
                          const TSection& later) {
    if (!onDuplicate) return true;
    return onDuplicate(earlier.name, ToStringList(earlier.lines), ToStringList(later.lines));
  }

  void Compact(const std::vector<bool>& dropped) {
    std::vector<std::unique_ptr<TSection>> kept;
    kept.reserve(items_.size());
    for (size_t i = 0; i < items_.size(); ++i) {
      if (!dropped[i]) kept.push_back(std::move(items_[i]));
    }
    items_.swap(kept);
  }

  void RebuildIndex() {
    index_.Clear();
    for (int i = 0; i < Count(); ++i) index_.Add(i, At(i).name, NameAt());
  }

  TSectionNames NameAt() const { return TSectionNames{&items_}; }

  TLineStore store_;  // before the sections, which point into it
  std::vector<std::unique_ptr<TSection>> items_;
  TFoldedIndex index_;
};

// ---- Document state ------------------------------------------------------------------

struct TkvIniFile::Impl {
  // A document without a file has no disk.
  explicit Impl(IDisk* fileDisk) : disk(fileDisk) {}

  IDisk* disk;
  THandle fileHandle;
  TSectionList sections;
  bool skipComments = true;
  bool skipNoEqual = true;
  bool trimEqual = true;
  bool stripQuotes = true;
  TDuplicateSectionEvent onDuplicateSection;

  // Finds section through the name index; with create an absent section is
  // appended. Returns the index of the section's first line named ident (-1
  // when none) and the section (nullptr when absent and not created).
  int FindKey(std::string_view section, std::string_view ident, bool create, TSection*& found) {
    found = nullptr;
    const int match = sections.Find(section);
    if (match >= 0) {
      found = &sections.At(match);
      return found->FindKey(ident);
    }
    if (create) found = &sections.Append(std::string(section));
    return -1;
  }

  void TakeLine(std::string_view raw, TSection*& current);
  void ParseText(std::string_view text);
  // Returns the encoding the text was converted from ("" when none).
  std::string LoadFile(const std::string& fileName, bool readOnly, TTextSource source);
  std::string CanonicalText() const;
  bool WriteBack(const std::string& fileName);
};

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

bool IsQuote(char c) { return c == '"' || c == '\''; }

// A text in another encoding than windows-1251 (as the source allows it to
// be recognised) is replaced by its windows-1251 form. Returns the encoding's
// name, "" when the text stays as it is.
std::string ConvertToWindows1251(std::string& content, TTextSource source, const std::string& fileName) {
  const TDetectedEncoding detected = DetectTextEncoding(content, source);
  if (detected.encoding == TTextEncoding::Windows1251) return {};
  const std::string name = TextEncodingName(detected.encoding);
  std::optional<std::string> converted =
      ToWindows1251(std::string_view(content).substr(detected.markSize), detected.encoding);
  if (!converted) throw EInOutError(FormatMessage("Cannot convert file %s", fileName) + " from " + name);
  content = std::move(*converted);
  return name;
}

}  // namespace

// One line of the file through the load rules, in their order: trim, comment,
// empty, section head, blanks at the first "=", one pair of quotes, no "=".
void TkvIniFile::Impl::TakeLine(std::string_view raw, TSection*& current) {
  const std::string_view line = TrimView(raw);
  if (line.empty()) return;
  if (skipComments && line.front() == ';') return;
  if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
    current = &sections.Append(std::string(line.substr(1, line.size() - 2)));
    return;
  }
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) {
    if (!skipNoEqual && current) current->AppendKept(line);
    return;
  }
  if (!current) return;  // lines before the first section head are dropped
  std::string_view name = line.substr(0, eq);
  std::string_view value = line.substr(eq + 1);
  if (trimEqual && eq >= 1) {
    // The trimmed line begins with a visible character, so the name keeps it.
    while (!name.empty() && IsBlankOrTab(name.back())) name.remove_suffix(1);
    while (!value.empty() && IsBlankOrTab(value.front())) value.remove_prefix(1);
  }
  if (stripQuotes && !name.empty() && value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  // Most lines are stored as they stand in the text.
  if (name.size() + 1 + value.size() == line.size()) {
    current->AppendKept(line);
    return;
  }
  std::string stored;
  stored.reserve(name.size() + 1 + value.size());
  stored.append(name).append(1, '=').append(value);
  current->Append(std::move(stored));
}

namespace {

// Finds line ends from left to right. The next LF is found once and kept, so
// that text whose lines end with lone CRs is still scanned only once.
class TLineEnds {
 public:
  explicit TLineEnds(std::string_view text) : text_(text) {}

  // The position of the first CR or LF at or after pos, or the text's size.
  size_t From(size_t pos) {
    if (!lfKnown_ || nextLf_ < pos) {
      nextLf_ = Find('\n', pos, text_.size());
      lfKnown_ = true;
    }
    const size_t cr = Find('\r', pos, nextLf_);
    return cr < nextLf_ ? cr : nextLf_;
  }

 private:
  size_t Find(char c, size_t from, size_t to) const {
    const void* hit = std::memchr(text_.data() + from, c, to - from);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text_.data()) : to;
  }

  std::string_view text_;
  size_t nextLf_ = 0;
  bool lfKnown_ = false;
};

}  // namespace

// Cuts the text into lines exactly as ReadTextLine would: a line ends at
// CR LF, a lone CR or a lone LF; a last line without an end still counts and
// a final line end makes no empty line after it.
void TkvIniFile::Impl::ParseText(std::string_view text) {
  TSection* current = nullptr;
  const size_t size = text.size();
  size_t pos = 0;
  TLineEnds lineEnds(text);
  while (pos < size) {
    const size_t end = lineEnds.From(pos);
    TakeLine(text.substr(pos, end - pos), current);
    pos = end + (end + 1 < size && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
  }
}

std::string TkvIniFile::Impl::LoadFile(const std::string& fileName, bool readOnly, TTextSource source) {
  CloseFileHandle(fileHandle);
  if (!FileExists(*disk, fileName)) return {};
  // Read-only: others may read and write meanwhile. Writable: others may only
  // read, and the handle is kept to guard the file until destruction.
  fileHandle = readOnly ? OpenFileHandle(*disk, fileName, faRead, fsShareReadWrite, fdOpenExisting, false)
                        : OpenFileHandle(*disk, fileName, faReadWrite, fsShareRead, fdOpenAlways, false);
  if (!IsRegularFileHandle(fileHandle)) {
    const std::string cause = fileHandle ? "not a regular file" : FailureCause(*disk, fileName);
    CloseFileHandle(fileHandle);
    throw EInOutError(FormatMessage("Cannot open file %s", fileName), cause);
  }
  std::string content;
  ReadToEnd(fileHandle, content);  // a read error ends the text like the end of the file
  const std::string encoding = ConvertToWindows1251(content, source, fileName);
  ParseText(sections.KeepText(std::move(content)));
  sections.RemoveDuplicates(onDuplicateSection);
  if (readOnly) CloseFileHandle(fileHandle);
  return encoding;
}

// The write-back layout: each section that has lines as "[name]", its lines
// and an empty line, every line ended by CR LF.
std::string TkvIniFile::Impl::CanonicalText() const {
  size_t total = 0;
  for (int i = 0; i < sections.Count(); ++i) {
    const TSection& s = sections.At(i);
    if (s.lines.empty()) continue;
    total += s.name.size() + 6;
    for (const auto& line : s.lines) total += line.size() + 2;
  }
  std::string text;
  text.reserve(total);
  for (int i = 0; i < sections.Count(); ++i) {
    const TSection& s = sections.At(i);
    if (s.lines.empty()) continue;
    text.append("[").append(s.name).append("]\r\n");
    for (const auto& line : s.lines) text.append(line).append("\r\n");
    text.append("\r\n");
  }
  return text;
}

// Silent on failure: the old file stays whole. A document whose file was
// missing at load takes the file (created with its folders) at its first
// write-back and holds it from then on; when another writer holds it, nothing
// is written.
bool TkvIniFile::Impl::WriteBack(const std::string& fileName) {
  if (!fileHandle) {
    ForceDirs(*disk, ExtractFilePath(fileName));
    fileHandle = OpenFileHandle(*disk, fileName, faReadWrite, fsShareRead, fdOpenAlways, false);
    if (!IsRegularFileHandle(fileHandle)) {
      CloseFileHandle(fileHandle);
      return false;
    }
  }
  return ReplaceFileContent(*disk, fileHandle, fileName, CanonicalText(), faReadWrite, fsShareRead);
}

// ---- TkvIniFile ------------------------------------------------------------------------

std::unique_ptr<TkvIniFile> TkvIniFile::FromText(std::string_view text) {
  std::unique_ptr<TkvIniFile> doc(new TkvIniFile());
  doc->impl_->ParseText(doc->impl_->sections.KeepText(std::string(text)));
  doc->impl_->sections.RemoveDuplicates(doc->impl_->onDuplicateSection);
  return doc;
}

std::unique_ptr<TkvIniFile> TkvIniFile::ReadUnshared(IDisk& disk, const std::string& fileName, TTextSource source) {
  std::unique_ptr<TkvIniFile> doc(new TkvIniFile());
  doc->fileName_ = fileName;
  if (disk.Stat(fileName).kind == TFileKind::Missing) return doc;
  std::string content;
  if (!ReadWholeFile(disk, fileName, content))
    throw EInOutError(FormatMessage("Cannot open file %s", fileName), FailureCause(disk, fileName));
  doc->sourceEncoding_ = ConvertToWindows1251(content, source, fileName);
  doc->impl_->ParseText(doc->impl_->sections.KeepText(std::move(content)));
  doc->impl_->sections.RemoveDuplicates(doc->impl_->onDuplicateSection);
  return doc;
}

std::string TkvIniFile::Text() const { return impl_->CanonicalText(); }

TkvIniFile::TkvIniFile() : readOnly_(true), impl_(std::make_unique<Impl>(nullptr)) {}

TkvIniFile::TkvIniFile(IDisk& disk, const std::string& fileName, bool readOnly)
    : TkvIniFile(disk, fileName, readOnly, TTextSource::Bytes, true, true, true, true, nullptr) {}

TkvIniFile::TkvIniFile(IDisk& disk, const std::string& fileName, bool readOnly, TTextSource source)
    : TkvIniFile(disk, fileName, readOnly, source, true, true, true, true, nullptr) {}

TkvIniFile::TkvIniFile(IDisk& disk, const std::string& fileName, bool readOnly, bool skipComments, bool skipNoEqual,
                       bool trimEqual, bool stripQuotes, TDuplicateSectionEvent onDuplicateSection)
    : TkvIniFile(disk, fileName, readOnly, TTextSource::Bytes, skipComments, skipNoEqual, trimEqual, stripQuotes,
                 std::move(onDuplicateSection)) {}

TkvIniFile::TkvIniFile(IDisk& disk, const std::string& fileName, bool readOnly, TTextSource source, bool skipComments,
                       bool skipNoEqual, bool trimEqual, bool stripQuotes, TDuplicateSectionEvent onDuplicateSection)
    : readOnly_(readOnly), impl_(std::make_unique<Impl>(&disk)) {
  impl_->skipComments = skipComments;
  impl_->skipNoEqual = skipNoEqual;
  impl_->trimEqual = trimEqual;
  impl_->stripQuotes = stripQuotes;
  impl_->onDuplicateSection = std::move(onDuplicateSection);
  // A bare name lives in the stand-in for the Windows folder. An empty name
  // stays empty: such a document never loads or writes a file.
  fileName_ = fileName;
  if (!fileName.empty() && ExtractFilePath(fileName).empty()) fileName_ = AddBackslash(GetWinDir(disk)) + fileName;
  if (!fileName_.empty()) sourceEncoding_ = impl_->LoadFile(fileName_, readOnly_, source);
  modified_ = false;  // also when the load dropped duplicate sections
}

TkvIniFile::~TkvIniFile() = default;

std::string TkvIniFile::ReadString(const std::string& section, const std::string& ident, const std::string& def) {
  TSection* found = nullptr;
  const int key = impl_->FindKey(section, ident, false, found);
  if (key < 0) return def;
  // The found line's name part has the searched name's length.
  return std::string(found->lines[static_cast<size_t>(key)].substr(ident.size() + 1));
}

std::vector<std::string_view> TkvIniFile::ReadNumberedValues(const std::string& section, const std::string& prefix,
                                                             int count) {
  std::vector<std::string_view> values;
  const int index = impl_->sections.Find(section);
  if (index < 0) return values;
  TSection& found = impl_->sections.At(index);
  std::string ident = prefix;
  bool inOrder = true;  // lines 0 .. i-1 hold keys 0 .. i-1
  for (int i = 0; i < count; ++i) {
    char digits[16];
    const char* const digitsEnd = std::to_chars(digits, digits + sizeof digits, i).ptr;
    ident.replace(prefix.size(), std::string::npos, digits, static_cast<size_t>(digitsEnd - digits));
    // While the lines are in order, line i holding key i is the first line
    // with that name. Otherwise the index finds it.
    std::string_view name;
    const size_t at = static_cast<size_t>(i);
    if (inOrder && at == found.lines.size()) break;  // the lines hold keys 0 .. i-1 only
    inOrder = inOrder && KeyNameOf(found.lines[at], name) && SameFolded(name, ident);
    const int key = inOrder ? i : found.FindKey(ident);
    if (key < 0) break;
    const std::string_view value = found.lines[static_cast<size_t>(key)].substr(ident.size() + 1);
    if (value.empty()) break;
    values.push_back(value);
  }
  return values;
}

void TkvIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
  if (ident.empty()) {
    if (section.empty() && value.empty()) {
      UpdateFile();
    } else {
      EraseSection(section);
    }
    return;
  }
  std::string line = ident + "=" + value;
  TSection* found = nullptr;
  const int key = impl_->FindKey(section, ident, true, found);
  if (key < 0) {
    found->Append(std::move(line));
    modified_ = true;
  } else if (found->lines[static_cast<size_t>(key)] != line) {  // letter case counts here
    found->Replace(key, std::move(line));
    modified_ = true;
  }
}

int32_t TkvIniFile::ReadInteger(const std::string& section, const std::string& ident, int32_t def) {
  std::string s = ReadString(section, ident, "");
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = "$" + s.substr(2, 255);
  return StrToIntDef(s, def);
}

void TkvIniFile::WriteInteger(const std::string& section, const std::string& ident, int32_t value) {
  WriteString(section, ident, IntToStr(value));
}

bool TkvIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TkvIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

void TkvIniFile::ForEachValue(const std::string& section,
                              const std::function<void(std::string_view, std::string_view)>& visit) {
  const int index = impl_->sections.Find(section);
  if (index < 0) return;
  TSection& found = impl_->sections.At(index);
  // Without repeated names every line holds its own name's value, and the
  // walk needs no look-up.
  const bool repeats = found.RepeatsKeys();
  for (size_t i = 0; i < found.lines.size(); ++i) {
    const std::string_view line = found.lines[i];
    std::string_view name;
    if (!KeyNameOf(line, name)) {
      // The whole line is the name, which only a line with "=" can answer.
      const int key = found.FindKey(line);
      visit(line, key < 0 ? std::string_view() : found.lines[static_cast<size_t>(key)].substr(line.size() + 1));
      continue;
    }
    const int key = repeats ? found.FindKey(name) : static_cast<int>(i);
    visit(name, found.lines[static_cast<size_t>(key)].substr(name.size() + 1));
  }
}

void TkvIniFile::ReadSectionKeys(const std::string& section, TStringList& list) {
  const int index = impl_->sections.Find(section);
  if (index < 0) return;
  for (const std::string_view line : impl_->sections.At(index).lines)
    list.Add(std::string(line.substr(0, line.find('='))));
}

void TkvIniFile::ReadSectionKeyViews(const std::string& section, std::vector<std::string_view>& names) {
  names.clear();
  const int index = impl_->sections.Find(section);
  if (index < 0) return;
  const std::vector<std::string_view>& lines = impl_->sections.At(index).lines;
  names.reserve(lines.size());
  for (const std::string_view line : lines) names.push_back(line.substr(0, line.find('=')));
}

void TkvIniFile::ReadSectionLineViews(const std::string& section, std::vector<std::string_view>& lines) {
  lines.clear();
  const int index = impl_->sections.Find(section);
  if (index < 0) return;
  for (const auto& line : impl_->sections.At(index).lines) lines.emplace_back(line);
}

const std::vector<std::string_view>& TkvIniFile::SortedDistinctValues(const std::string& section) {
  static const std::vector<std::string_view> kNone;
  const int index = impl_->sections.Find(section);
  if (index < 0) return kNone;
  TSection& found = impl_->sections.At(index);
  if (!found.sortedValues) {
    std::vector<std::string_view> values;
    values.reserve(found.lines.size());
    ForEachValue(section, [&](std::string_view, std::string_view value) { values.push_back(value); });
    found.sortedValues = SortedDistinctTexts(values);
  }
  return *found.sortedValues;
}

size_t TkvIniFile::SectionLineCount(const std::string& section) {
  const int index = impl_->sections.Find(section);
  return index < 0 ? 0 : impl_->sections.At(index).lines.size();
}

void TkvIniFile::ReadSections(TStringList& list) {
  list.Clear();
  for (int i = 0; i < impl_->sections.Count(); ++i) list.Add(impl_->sections.At(i).name);
}

void TkvIniFile::ReadSectionValues(const std::string& section, TStringList& list) {
  const int index = impl_->sections.Find(section);
  if (index < 0) return;
  TSection& found = impl_->sections.At(index);
  TStringList merged(Copied(found.lines));
  for (const auto& line : list) {
    // A caller's line without "=" has the empty name.
    const size_t eq = line.find('=');
    const std::string_view name = eq == std::string::npos ? std::string_view() : std::string_view(line).substr(0, eq);
    if (found.FindKey(name) < 0) merged.Add(line);
  }
  list.Assign(merged);
}

void TkvIniFile::WriteSectionValues(const std::string& section, const TStringList& list) {
  for (const auto& line : list) WriteString(section, StrBefore(line, '='), StrAfter(line, '='));
}

void TkvIniFile::EraseSection(const std::string& section) {
  const int index = impl_->sections.Find(section);
  if (index < 0) return;
  impl_->sections.Erase(index);
  modified_ = true;
}

void TkvIniFile::DeleteKey(const std::string& section, const std::string& ident) {
  TSection* found = nullptr;
  const int key = impl_->FindKey(section, ident, true, found);  // an empty new section is never written
  if (key < 0) return;
  found->Erase(key);
  modified_ = true;
}

void TkvIniFile::GetStrings(TStringList& list) {
  for (int i = 0; i < impl_->sections.Count(); ++i) {
    const TSection& s = impl_->sections.At(i);
    if (s.lines.empty()) continue;
    list.Add("[" + s.name + "]");
    for (const std::string_view line : s.lines) list.Add(std::string(line));
    list.Add("");
  }
}

bool TkvIniFile::UpdateFile() {
  if (!modified_) return true;
  // Changes of a read-only document (or one without a file) live only in memory.
  if (fileName_.empty() || readOnly_ || impl_->WriteBack(fileName_)) modified_ = false;
  return !modified_;
}
