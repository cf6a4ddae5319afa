/*
 * Saves the lines one report adds to the run's lists as a compact byte record and later puts them
 * back into a run's lists. MarkLists takes the list sizes before the page builder handles a
 * report, and EncodeLinesSince then writes only what was added after that mark. The record holds
 * varint numbers with the sign in the lowest bit, length-prefixed texts, and software titles and
 * programs as stored codes from TTextCodes. DecodeLines reads the fields back in the same order
 * and checks every length against the bytes left; LinesLookRead can test the decoded lines.
 * ReplayLines then adds them, with TStoredTitles caching each code's run number.
 */
#include "page/ReportLines.h"

#include <algorithm>
#include <array>

namespace {

// The summary lists the page builder fills (7 is made of the software
// owners).
constexpr int kSvodLists[] = {6, 8, 9, 10};

}  // namespace

// Counts only, no lines; EncodeLinesSince uses them as the first index of what one report added,
// so the mark has to be taken before that report is processed.
TListsMark MarkLists(const TRunLists& lists) {
  TListsMark m;
  for (int k = 1; k <= 5; ++k) m.Sort[k] = static_cast<size_t>(lists.SortLists[k].Count());
  for (int k : kSvodLists) m.Svod[k] = static_cast<size_t>(lists.SvodLists[k].Count());
  m.SoftOwners = lists.SoftOwners.Count();
  m.Computers = lists.Computers.size();
  for (int k = 1; k <= 5; ++k) m.UserSortComputers[k] = static_cast<size_t>(lists.UserSortComputers[k].Count());
  return m;
}

// In the order the page builder adds them: facts, sort and summary lines,
// software, user sorts.
void ReplayLines(TRunLists& lists, TReportLines&& lines, TStoredTitles* stored) {
  // With stored given, each program code becomes this run's program number through stored; without
  // it the codes are dropped and only the facts are added.
  if (lines.HasFacts) {
    TComputerFacts facts = std::move(lines.Facts);
    if (stored)
      for (long long code : lines.ProgramCodes) facts.ProgramIds.push_back(stored->RunProgram(lists, code));
    lists.AddComputer(std::move(facts));
  }
  for (int k = 1; k <= 5; ++k)
    for (std::string& line : lines.Sort[k]) lists.SortLists[k].Add(std::move(line));
  for (int k : kSvodLists)
    for (std::string& line : lines.Svod[k]) lists.SvodLists[k].Add(std::move(line));
  // Titles come either as raw texts or, from a decoded record, as stored codes, which need stored
  // to map. An owner entry is added only when there is at least one title, so a computer with no
  // software gets none.
  const bool byNumber = stored && !lines.SoftTitleCodes.empty();
  if (!lines.SoftTitles.empty() || byNumber) {
    const int computer = lists.SoftOwners.AddComputer(lines.SoftOwner);
    for (const std::string& raw : lines.SoftTitles) lists.SoftOwners.Add(lists.AddSoftTitle(raw), computer);
    if (byNumber)
      for (long long code : lines.SoftTitleCodes) lists.SoftOwners.Add(stored->RunTitle(lists, code), computer);
  }
  // A sort with no items for this report adds nothing, not even its computer line, so each
  // UserSortComputers entry has one matching item list.
  for (int k = 1; k <= 5; ++k) {
    if (lines.UserSortItems[k].empty()) continue;
    for (const std::string& item : lines.UserSortItems[k]) lists.UserSortItems[k].Add(item);
    lists.UserSortComputers[k].Add(lines.UserSortComputer[k]);
    lists.UserSortComputerItems[k].push_back(std::move(lines.UserSortItems[k]));
  }
}

// ---- records -----------------------------------------------------------------

void TRecordWriter::Unsigned(unsigned long long n) {
  // Seven bits per byte, lowest first, with the high bit set on every byte but the last. Example:
  // 300 (0x12C) becomes 0xAC then 0x02; any value below 128 takes one byte.
  while (n >= 0x80) {
    out_ += static_cast<char>((n & 0x7f) | 0x80);
    n >>= 7;
  }
  out_ += static_cast<char>(n);
}

void TRecordWriter::Text(std::string_view text) {
  Unsigned(text.size());
  out_.append(text);
}

void TRecordWriter::Number(long long n) {
  // Example: 0→0, 1→2, -1→1, -2→3, so small values of either sign stay one byte; -(n+1) instead of
  // -n keeps the most negative long long from overflowing.
  Unsigned(n < 0 ? (static_cast<unsigned long long>(-(n + 1)) << 1) | 1 : static_cast<unsigned long long>(n) << 1);
}

void TRecordWriter::Texts(const std::vector<std::string>& texts) {
  Unsigned(texts.size());
  for (const std::string& t : texts) Text(t);
}

void TRecordWriter::TextsFrom(const TStringList& list, size_t from) {
  const size_t count = static_cast<size_t>(list.Count());
  // When from is at or past the list's end, a zero count is written and no texts.
  Unsigned(count > from ? count - from : 0);
  for (size_t i = from; i < count; ++i) Text(list[static_cast<int>(i)]);
}

// A signed number as Number writes it: the sign in the lowest bit.
static long long Signed(unsigned long long u) {
  // Example: 3 has the low bit set and gives -(1)-1 = -2; 4 gives 2.
  return (u & 1) ? -static_cast<long long>(u >> 1) - 1 : static_cast<long long>(u >> 1);
}

bool TRecordReader::LongUnsigned(unsigned long long& n) {
  n = 0;
  // At most ten bytes are read (shifts 0 to 63); a number whose last byte is not among them, or
  // that runs into the end of the input, fails.
  for (int shift = 0; shift < 64; shift += 7) {
    if (at_ >= in_.size()) return false;
    const unsigned char byte = static_cast<unsigned char>(in_[at_++]);
    n |= static_cast<unsigned long long>(byte & 0x7f) << shift;
    if (!(byte & 0x80)) return true;
  }
  return false;
}

bool TRecordReader::Text(std::string& text) {
  unsigned long long size = 0;
  // The size is checked against the bytes left before anything is copied, so a damaged length
  // cannot read past the end.
  if (!Unsigned(size) || size > in_.size() - at_) return false;
  text.assign(in_.substr(at_, size));
  at_ += size;
  return true;
}

bool TRecordReader::Number(long long& n) {
  unsigned long long u = 0;
  if (!Unsigned(u)) return false;
  n = Signed(u);
  return true;
}

bool TRecordReader::Number(int& n) {
  long long value = 0;
  if (!Number(value)) return false;
  n = static_cast<int>(value);
  return true;
}

bool TRecordReader::Texts(std::vector<std::string>& texts) {
  unsigned long long count = 0;
  // Each text takes at least its one size byte, so a count above the bytes left cannot be valid;
  // rejecting it before resize keeps a damaged count from allocating a huge vector.
  if (!Unsigned(count) || count > in_.size() - at_) return false;
  texts.resize(count);
  for (std::string& t : texts)
    if (!Text(t)) return false;
  return true;
}

bool TRecordReader::Codes(std::vector<long long>& numbers, const TTextCodes& codes) {
  unsigned long long count = 0;
  // Each code takes at least one byte, so the same bound applies before resize.
  if (!Unsigned(count) || count > in_.size() - at_) return false;
  numbers.resize(count);
  // A number codes gave is from 1 to given, written as twice itself.
  const unsigned long long given = static_cast<unsigned long long>(std::max(codes.Count(), 0LL));
  // The common one- and two-byte numbers are read with the place in a
  // local, which the compiler keeps in a register through the loop.
  const char* const bytes = in_.data();
  const size_t size = in_.size();
  size_t at = at_;
  for (long long& code : numbers) {
    unsigned long long u = 0;
    // The two bytes are peeked only when both are there; with one byte left, first is forced to
    // 0x80 and the general reader takes that number and does its own end check.
    const unsigned first = at + 1 < size ? static_cast<unsigned char>(bytes[at]) : 0x80;
    const unsigned second = at + 1 < size ? static_cast<unsigned char>(bytes[at + 1]) : 0x80;
    if (!(first & 0x80)) {
      u = first;
      at += 1;
    } else if (!(second & 0x80)) {
      // Example: bytes 0xC8 0x01 give 0x48 | (1 << 7) = 200, which is code 100.
      u = (first & 0x7f) | (second << 7);
      at += 2;
    } else {
      // LongUnsigned works on at_, so the local place is handed to it and taken back afterwards.
      at_ = at;
      if (!LongUnsigned(u)) return false;
      at = at_;
    }
    // An odd value is a negative number, and zero or a half above the codes' count names no code;
    // any of these fails the whole list.
    if ((u & 1) || u < 2 || (u >> 1) > given) return false;
    code = static_cast<long long>(u >> 1);
  }
  at_ = at;
  return true;
}

template <class TAdd>
int TStoredTitles::RunNumber(std::vector<int>& numbers, long long code, TAdd add) {
  const std::string* raw = codes_.Text(code);
  // A code that codes_ does not know yields -1 and leaves numbers as they are.
  if (!raw) return -1;
  // Stored numbers run from 1 without gaps.
  const size_t at = static_cast<size_t>(code);
  // Grows to at least code+1 and at least doubles, so rising codes do not resize each time; new
  // slots hold -1, meaning not yet added to this run.
  if (at >= numbers.size()) numbers.resize(std::max(at + 1, numbers.size() * 2), -1);
  // Only the first lookup of a code adds its text to the run lists; later ones return the cached
  // number.
  if (numbers[at] < 0) numbers[at] = add(*raw);
  return numbers[at];
}

// Maps a stored title code to this run's title number, adding the title through AddSoftTitle the
// first time the code is seen.
int TStoredTitles::NewRunTitle(TRunLists& lists, long long code) {
  return RunNumber(runTitles_, code, [&](const std::string& raw) { return lists.AddSoftTitle(raw); });
}

// The same for programs, whose run numbers are their place in lists.Programs.
int TStoredTitles::NewRunProgram(TRunLists& lists, long long code) {
  return RunNumber(runPrograms_, code, [&](const std::string& raw) { return lists.Programs.Add(raw); });
}

namespace {

// Count, then MAC and maker of each adapter, the order ReadAdapters expects.
void WriteAdapters(TRecordWriter& out, const std::vector<TAdapter>& adapters) {
  out.Number(static_cast<long long>(adapters.size()));
  for (const TAdapter& a : adapters) {
    out.Text(a.MAC);
    out.Text(a.Maker);
  }
}

bool ReadAdapters(TRecordReader& in, std::vector<TAdapter>& adapters) {
  long long count = 0;
  // Adapters are appended, not replaced; a negative count fails.
  if (!in.Number(count) || count < 0) return false;
  for (long long i = 0; i < count; ++i) {
    TAdapter a;
    if (!in.Text(a.MAC) || !in.Text(a.Maker)) return false;
    adapters.push_back(std::move(a));
  }
  return true;
}

// Per disk: its info, the count of watched attributes, then each attribute number with its raw
// text.
void WriteDisks(TRecordWriter& out, const std::vector<TDiskFacts>& disks) {
  out.Number(static_cast<long long>(disks.size()));
  for (const TDiskFacts& d : disks) {
    out.Text(d.Info);
    out.Number(static_cast<long long>(d.WatchedRaw.size()));
    for (const auto& [attribute, raw] : d.WatchedRaw) {
      out.Number(attribute);
      out.Text(raw);
    }
  }
}

bool ReadDisks(TRecordReader& in, std::vector<TDiskFacts>& disks) {
  long long count = 0;
  if (!in.Number(count) || count < 0) return false;
  for (long long i = 0; i < count; ++i) {
    TDiskFacts d;
    long long watched = 0;
    if (!in.Text(d.Info) || !in.Number(watched) || watched < 0) return false;
    for (long long w = 0; w < watched; ++w) {
      int attribute = 0;
      std::string raw;
      if (!in.Number(attribute) || !in.Text(raw)) return false;
      d.WatchedRaw.emplace_back(attribute, std::move(raw));
    }
    disks.push_back(std::move(d));
  }
  return true;
}

void WriteFindings(TRecordWriter& out, const std::vector<TSmartFinding>& findings) {
  out.Number(static_cast<long long>(findings.size()));
  for (const TSmartFinding& s : findings) {
    out.Number(s.Disk);
    out.Text(s.DiskInfo);
    out.Number(s.Attribute);
    out.Text(s.Name);
    out.Text(s.Raw);
    // Stored as 1 or 0; reading turns any nonzero number into true.
    out.Number(s.Failing ? 1 : 0);
    out.Number(s.Value);
    out.Number(s.Threshold);
  }
}

bool ReadFindings(TRecordReader& in, std::vector<TSmartFinding>& findings) {
  long long count = 0;
  if (!in.Number(count) || count < 0) return false;
  for (long long i = 0; i < count; ++i) {
    TSmartFinding s;
    int failing = 0;
    if (!in.Number(s.Disk) || !in.Text(s.DiskInfo) || !in.Number(s.Attribute) || !in.Text(s.Name) ||
        !in.Text(s.Raw) || !in.Number(failing) || !in.Number(s.Value) || !in.Number(s.Threshold))
      return false;
    s.Failing = failing != 0;
    findings.push_back(std::move(s));
  }
  return true;
}

// The text fields of the facts, in their stored order.
template <class TFacts>
auto TextFields(TFacts& f) {
  // The same array serves writing (const facts give const pointers) and reading, so both walk the
  // fields in one order; a change to it changes the stored layout that kLinesLayout names.
  return std::array{&f.File,      &f.Page,  &f.Name,  &f.InventoryNumber, &f.User, &f.RecordDate, &f.OS,
                    &f.Processor, &f.Clock, &f.Memory, &f.DiskTotal,      &f.Board, &f.BIOS,       &f.Serial,
                    &f.ListRecord};
}

// The layout of the stored lines; lines of another layout are not read
// (the report is read again instead).
constexpr long long kLinesLayout = 3;

}  // namespace

void WriteFacts(TRecordWriter& out, const TComputerFacts& f) {
  for (const std::string* field : TextFields(f)) out.Text(*field);
  out.Texts(f.IPs);
  WriteAdapters(out, f.Adapters);
  out.Texts(f.Drives);
  WriteDisks(out, f.HardDisks);
  WriteFindings(out, f.Smart);
}

// Stops at the first field that fails, leaving f partly filled.
bool ReadFacts(TRecordReader& in, TComputerFacts& f) {
  for (std::string* field : TextFields(f))
    if (!in.Text(*field)) return false;
  return in.Texts(f.IPs) && ReadAdapters(in, f.Adapters) && in.Texts(f.Drives) && ReadDisks(in, f.HardDisks) &&
         ReadFindings(in, f.Smart);
}

// DecodeLines reads these fields in exactly this order: layout, sort and summary lines, owner with
// title codes, one entry per user sort, then the facts flag, facts and program codes.
std::string EncodeLinesSince(const TRunLists& lists, const TListsMark& mark, TTextCodes& codes) {
  TRecordWriter out;
  out.Number(kLinesLayout);
  for (int k = 1; k <= 5; ++k) out.TextsFrom(lists.SortLists[k], mark.Sort[k]);
  for (int k : kSvodLists) out.TextsFrom(lists.SvodLists[k], mark.Svod[k]);
  // The owner record of the report's computer and its titles, each by its
  // stored number, looked up once a run through the run's number of it.
  const TSoftOwners& owners = lists.SoftOwners;
  // owned is the count of owner entries added since the mark; the computer text written is that of
  // the first of them.
  const size_t firstOwned = mark.SoftOwners, owned = owners.Count() > firstOwned ? owners.Count() - firstOwned : 0;
  out.Text(owned ? std::string_view(owners.Computer(owners.ComputerId(firstOwned))) : std::string_view());
  out.Unsigned(owned);
  for (size_t i = firstOwned; i < firstOwned + owned; ++i) {
    const int title = owners.TitleId(i);
    // A positive code is written as twice itself, which is what Codes checks for when reading.
    out.Number(codes.CodeOfRunTitle(title, owners.RawTitle(title)));
  }
  for (int k = 1; k <= 5; ++k) {
    // Only the last entry is written, as ReplayLines adds at most one per sort for a report.
    const bool has = static_cast<size_t>(lists.UserSortComputers[k].Count()) > mark.UserSortComputers[k];
    out.Text(has ? std::string_view(lists.UserSortComputers[k][lists.UserSortComputers[k].Count() - 1])
                 : std::string_view());
    if (has) {
      out.Texts(lists.UserSortComputerItems[k].back());
    } else {
      // A zero count reads back as an empty item list, so ReplayLines skips that sort.
      out.Unsigned(0);
    }
  }
  const bool hasFacts = lists.Computers.size() > mark.Computers;
  out.Number(hasFacts ? 1 : 0);
  if (hasFacts) {
    // The lists hold the programs by their number in lists.Programs.
    const TComputerFacts& facts = lists.Computers.back();
    WriteFacts(out, facts);
    out.Unsigned(facts.ProgramIds.size());
    for (const int id : facts.ProgramIds) out.Number(codes.CodeOfRunProgram(id, lists.Programs.Text(id)));
  }
  return out.Bytes();
}

namespace {

// A line as the page builder makes it: its report's texts are escaped
// ("&lt;", "&quot;"), and the only markup it holds is the line break of a
// multi-line value.
// Each byte is looked for on its own (memchr), which is several times
// faster than a search for any of three: every "<" must begin a "<br>" and
// every ">" end one.
bool MadeByReading(std::string_view line) {
  constexpr std::string_view kBreak = "<br>";
  // Any double quote fails, since the builder writes it escaped.
  if (line.find('"') != std::string_view::npos) return false;
  // Every '<' must start "<br>"; example: "a<b>" fails at its '<'.
  for (size_t at = line.find('<'); at != std::string_view::npos; at = line.find('<', at + 1))
    if (line.compare(at, kBreak.size(), kBreak) != 0) return false;
  for (size_t at = line.find('>'); at != std::string_view::npos; at = line.find('>', at + 1))
    if (at < kBreak.size() - 1 || line.compare(at - (kBreak.size() - 1), kBreak.size(), kBreak) != 0) return false;
  return true;
}

bool AllMadeByReading(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (!MadeByReading(line)) return false;
  return true;
}

}  // namespace

// Checks every decoded text line but the facts; a single line with markup the builder would not
// write fails the whole record.
bool LinesLookRead(const TReportLines& lines) {
  for (int k = 1; k <= 5; ++k)
    if (!AllMadeByReading(lines.Sort[k]) || !MadeByReading(lines.UserSortComputer[k]) ||
        !AllMadeByReading(lines.UserSortItems[k]))
      return false;
  for (int k : kSvodLists)
    if (!AllMadeByReading(lines.Svod[k])) return false;
  return MadeByReading(lines.SoftOwner);
}

bool DecodeLines(std::string_view bytes, TReportLines& lines, const TTextCodes& codes) {
  TRecordReader in(bytes);
  // Reset first, so nothing from an earlier decode is left in lines when this one fails partway.
  lines = TReportLines();
  long long layout = 0;
  // A record of another layout fails here before any field is read.
  if (!in.Number(layout) || layout != kLinesLayout) return false;
  for (int k = 1; k <= 5; ++k)
    if (!in.Texts(lines.Sort[k])) return false;
  for (int k : kSvodLists)
    if (!in.Texts(lines.Svod[k])) return false;
  if (!in.Text(lines.SoftOwner) || !in.Codes(lines.SoftTitleCodes, codes)) return false;
  for (int k = 1; k <= 5; ++k)
    if (!in.Text(lines.UserSortComputer[k]) || !in.Texts(lines.UserSortItems[k])) return false;
  int hasFacts = 0;
  if (!in.Number(hasFacts)) return false;
  lines.HasFacts = hasFacts != 0;
  if (lines.HasFacts && (!ReadFacts(in, lines.Facts) || !in.Codes(lines.ProgramCodes, codes))) return false;
  // Trailing bytes after the last field fail the decode, so a record passes only when every byte
  // is used.
  return in.AtEnd();
}
