#include "convert/Exports.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/XlsxWriter.h"
#include "page/Values.h"
#include "storage/Digest.h"
#include "storage/Errors.h"
#include "storage/TextEncoding.h"
#include "storage/kvFileUtils.h"
#include "storage/kvStrUtils.h"

namespace {

const char* const kByteOrderMark = "\xEF\xBB\xBF";

// Appends a windows-1251 text in UTF-8.
void AppendUtf8(std::string& out, std::string_view text) {
  if (!AppendWindows1251AsUtf8(out, text))
    throw EInOutError("Cannot convert a text to UTF-8: the C library has no converter");
}

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

std::string Macs(const TComputerFacts& c) {
  std::vector<std::string> macs;
  for (const TAdapter& a : c.Adapters) macs.push_back(a.MAC);
  return Joined(macs);
}

// A record date in ISO 8601 when it is one, else as written.
std::string ExportedDate(const std::string& text) {
  TRecordDate d;
  return ParseRecordDate(text, d) && d.Exact ? IsoDate(d) : text;
}

// The columns of computers.csv and computers.xlsx, with the keys of
// computers.json (null: not a key of its own there).
struct TColumn {
  const char* Title;
  const char* Key;
  TCellType Type;
  double Width;
  std::string (*Value)(const TComputerFacts&);
};
const TColumn kColumns[] = {
    {"Name", "name", TCellType::Text, 18, [](const TComputerFacts& c) { return c.Name; }},
    {"Inventory number", "inventoryNumber", TCellType::Identifier, 16,
     [](const TComputerFacts& c) { return c.InventoryNumber; }},
    {"User", "user", TCellType::Text, 16, [](const TComputerFacts& c) { return c.User; }},
    {"IP address", "ip", TCellType::Identifier, 15, [](const TComputerFacts& c) { return c.IP(); }},
    {"MAC address", "mac", TCellType::Identifier, 15, [](const TComputerFacts& c) { return c.MAC(); }},
    {"Adapter maker", "adapterMaker", TCellType::Text, 24, [](const TComputerFacts& c) { return c.Maker(); }},
    {"Record date", "recordDate", TCellType::Date, 12, [](const TComputerFacts& c) { return c.RecordDate; }},
    {"Operating system", "os", TCellType::Text, 26, [](const TComputerFacts& c) { return c.OS; }},
    {"Processor", "processor", TCellType::Text, 28, [](const TComputerFacts& c) { return c.Processor; }},
    {"Clock, MHz", "clockMHz", TCellType::Number, 10, [](const TComputerFacts& c) { return c.Clock; }},
    {"Memory, MB", "memoryMB", TCellType::Number, 10, [](const TComputerFacts& c) { return c.Memory; }},
    {"Disks, MB", "disksMB", TCellType::Number, 10, [](const TComputerFacts& c) { return c.DiskTotal; }},
    {"Board", "board", TCellType::Text, 24, [](const TComputerFacts& c) { return c.Board; }},
    {"BIOS", "bios", TCellType::Text, 30, [](const TComputerFacts& c) { return c.BIOS; }},
    {"Serial number", "serial", TCellType::Identifier, 16, [](const TComputerFacts& c) { return c.Serial; }},
    {"Page", "page", TCellType::Text, 18, [](const TComputerFacts& c) { return c.Page; }},
    {"IP addresses", nullptr, TCellType::Identifier, 24, [](const TComputerFacts& c) { return Joined(c.IPs); }},
    {"MAC addresses", nullptr, TCellType::Identifier, 24, Macs},
};

const TSheetColumn kSoftwareColumns[] = {
    {"Computer", TCellType::Text, 18}, {"Page", TCellType::Text, 18}, {"Title", TCellType::Text, 60}};

// An export file; with keepSame one that comes out as it was is left alone.
TAtomicFileWriter OpenExport(IDisk& disk, const std::string& path, bool keepSame) {
  if (keepSame) return TAtomicFileWriter::KeepingSame(disk, path);
  return TAtomicFileWriter(disk, path, false);
}

// What a CSV cell holds: dates in ISO 8601, the rest as it is.
std::string CsvValue(const TColumn& c, const TComputerFacts& computer) {
  std::string value = c.Value(computer);
  return c.Type == TCellType::Date ? ExportedDate(value) : value;
}

bool WriteComputersCsv(IDisk& disk, const std::string& folder, const TRunLists& lists, char delimiter, bool keepSame) {
  TAtomicFileWriter out = OpenExport(disk, folder + "/computers.csv", keepSame);
  std::string line = kByteOrderMark;
  for (const TColumn& c : kColumns) {
    if (&c != kColumns) line += delimiter;
    AppendCsvField(line, c.Title, delimiter);
  }
  out.Append(line);
  for (const TComputerFacts& computer : lists.Computers) {
    line.clear();
    for (const TColumn& c : kColumns) {
      if (&c != kColumns) line += delimiter;
      AppendCsvField(line, CsvValue(c, computer), delimiter);
    }
    out.Append(line);
  }
  out.Commit();
  return !out.Kept();
}

// A text per program title, made the first time it is asked for: a title is
// shared by many computers, and converting it once per row would cost more
// than all the rest of the file.
class TTitleTexts {
 public:
  using TMake = void (*)(std::string&, std::string_view, char);
  TTitleTexts(const TTitleTable& titles, TMake make, char delimiter)
      : titles_(titles), make_(make), delimiter_(delimiter), texts_(titles.Count()) {}
  const std::string& Of(int id) {
    std::optional<std::string>& text = texts_[static_cast<size_t>(id)];
    if (!text) make_(text.emplace(), titles_.Text(id), delimiter_);
    return *text;
  }

 private:
  const TTitleTable& titles_;
  TMake make_;
  char delimiter_;
  std::vector<std::optional<std::string>> texts_;
};

bool WriteSoftwareCsv(IDisk& disk, const std::string& folder, const TRunLists& lists, char delimiter, bool keepSame) {
  TTitleTexts titles(lists.Programs, AppendCsvField, delimiter);
  TAtomicFileWriter out = OpenExport(disk, folder + "/software.csv", keepSame);
  std::string head = kByteOrderMark;
  for (const TSheetColumn& c : kSoftwareColumns) {
    if (&c != kSoftwareColumns) head += delimiter;
    AppendCsvField(head, c.Title, delimiter);
  }
  out.Append(head);
  std::string start;
  for (const TComputerFacts& c : lists.Computers) {
    if (c.ProgramIds.empty()) continue;
    start.clear();
    AppendCsvField(start, c.Name, delimiter);
    start += delimiter;
    AppendCsvField(start, c.Page, delimiter);
    start += delimiter;
    // A line is the computer's fields and the title's, written in their
    // pieces.
    for (int id : c.ProgramIds) {
      out.AppendBytes(start);
      out.Append(titles.Of(id));
    }
  }
  out.Commit();
  return !out.Kept();
}

bool WriteComputersXlsx(IDisk& disk, const std::string& folder, const TRunLists& lists, bool keepSame) {
  TXlsxBook book(disk, folder + "/computers.xlsx", keepSame);
  std::vector<TSheetColumn> columns;
  for (const TColumn& c : kColumns) columns.push_back({c.Title, c.Type, c.Width});
  book.StartSheet("Computers", std::move(columns), lists.Computers.size());
  for (const TComputerFacts& computer : lists.Computers) {
    for (const TColumn& c : kColumns) book.Cell(c.Value(computer));
    book.EndRow();
  }
  return book.Commit();
}

bool WriteSoftwareXlsx(IDisk& disk, const std::string& folder, const TRunLists& lists, bool keepSame) {
  TXlsxBook book(disk, folder + "/software.xlsx", keepSame);
  size_t rows = 0;
  for (const TComputerFacts& c : lists.Computers) rows += c.ProgramIds.size();
  book.StartSheet("Software", std::vector<TSheetColumn>(std::begin(kSoftwareColumns), std::end(kSoftwareColumns)), rows);
  for (const TComputerFacts& c : lists.Computers) {
    for (int id : c.ProgramIds) {
      book.Cell(c.Name);
      book.Cell(c.Page);
      book.RecurringCell(lists.Programs.Text(id), static_cast<size_t>(id));
      book.EndRow();
    }
  }
  return book.Commit();
}

// Appends "key":value-string for an ASCII key.
void AppendJsonMember(std::string& out, const char* key, std::string_view windows1251) {
  AppendJsonString(out, key);
  out += ':';
  AppendJsonString(out, windows1251);
}

// A size as a JSON number; null when the report has none, the text as
// written when it is no whole number.
void AppendJsonNumber(std::string& out, const char* key, const std::string& text) {
  AppendJsonString(out, key);
  out += ':';
  const bool digits = !text.empty() && text.size() <= 15 && text.find_first_not_of("0123456789") == std::string::npos;
  if (text.empty()) out += "null";
  else if (digits) out += std::to_string(std::stoll(text));
  else AppendJsonString(out, text);
}

void AppendJsonTexts(std::string& out, const char* key, const std::vector<std::string>& texts) {
  AppendJsonString(out, key);
  out += ":[";
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ',';
    AppendJsonString(out, texts[i]);
  }
  out += ']';
}

void AppendComputerObject(std::string& out, const TComputerFacts& computer, TTitleTexts& titles,
                          const std::vector<std::pair<std::string, std::string>>& findings) {
  out += '{';
  for (const TColumn& c : kColumns) {
    if (!c.Key) continue;
    if (c.Type == TCellType::Number) AppendJsonNumber(out, c.Key, c.Value(computer));
    else AppendJsonMember(out, c.Key, CsvValue(c, computer));
    out += ',';
  }
  AppendJsonTexts(out, "ips", computer.IPs);
  out += ",\"adapters\":[";
  for (size_t i = 0; i < computer.Adapters.size(); ++i) {
    out += i ? ",{" : "{";
    AppendJsonMember(out, "mac", computer.Adapters[i].MAC);
    out += ',';
    AppendJsonMember(out, "maker", computer.Adapters[i].Maker);
    out += '}';
  }
  out += "],\"software\":[";
  for (size_t t = 0; t < computer.ProgramIds.size(); ++t) {
    if (t) out += ',';
    out += titles.Of(computer.ProgramIds[t]);
  }
  out += "],\"health\":[";
  bool first = true;
  for (const auto& [kind, text] : findings) {
    out += first ? "{" : ",{";
    AppendJsonMember(out, "kind", kind);
    out += ',';
    AppendJsonMember(out, "text", text);
    out += '}';
    first = false;
  }
  out += "]}";
}

void AppendJsonTitle(std::string& out, std::string_view windows1251, char) { AppendJsonString(out, windows1251); }

bool WriteComputersJson(IDisk& disk, const std::string& folder, const TRunLists& lists, const THealthFindings& health,
                        bool keepSame) {
  TTitleTexts titles(lists.Programs, AppendJsonTitle, ',');
  const THealthFindings::TPerComputer findings = health.ByComputer(lists.Computers.size());
  TAtomicFileWriter out = OpenExport(disk, folder + "/computers.json", keepSame);
  out.Append("[");
  std::string object;
  for (size_t i = 0; i < lists.Computers.size(); ++i) {
    object.clear();
    AppendComputerObject(object, lists.Computers[i], titles, findings[i]);
    if (i + 1 < lists.Computers.size()) object += ',';
    out.Append(object);
  }
  out.Append("]");
  out.Commit();
  return !out.Kept();
}

// The first characters by which a spreadsheet takes a cell for a formula.
bool LooksLikeFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

}  // namespace

char ExportDelimiter(const std::string& setting) {
  const std::string s = LowerCaseAscii(Trim(setting));
  if (s == ";" || s == "semicolon") return ';';
  if (setting == "\t" || s == "tab") return '\t';
  return ',';
}

namespace {

// Whether a field holds a quote, tab, line break or the delimiter; looked
// for eight bytes at a time.
bool HasCsvSpecial(std::string_view text, char delimiter) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  const auto zeroByte = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  const uint64_t delimiters = static_cast<unsigned char>(delimiter) * kOnes;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    if ((zeroByte(w ^ ('"' * kOnes)) | zeroByte(w ^ ('\t' * kOnes)) | zeroByte(w ^ ('\r' * kOnes)) |
         zeroByte(w ^ ('\n' * kOnes)) | zeroByte(w ^ delimiters)) != 0)
      return true;
  }
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\t' || c == '\r' || c == '\n' || c == delimiter) return true;
  }
  return false;
}

}  // namespace

void AppendCsvField(std::string& out, std::string_view windows1251, char delimiter) {
  const std::string_view text = windows1251;
  const bool guarded = LooksLikeFormula(text);
  const bool quoted = guarded || HasCsvSpecial(text, delimiter) ||
                      (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quoted) return AppendUtf8(out, text);
  out += '"';
  if (guarded) out += '\'';
  size_t start = 0;
  for (size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"', start)) {
    AppendUtf8(out, text.substr(start, quote + 1 - start));
    out += '"';
    start = quote + 1;
  }
  AppendUtf8(out, text.substr(start));
  out += '"';
}

namespace {

// Whether a word of eight bytes holds one that a JSON string cannot hold as
// it is: a quote, a backslash, a control character, or one beyond ASCII
// (converted to UTF-8).
bool HasJsonSpecial(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  const auto zeroByte = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  return ((word & kHighs) | ((word - 0x20 * kOnes) & ~word & kHighs) | zeroByte(word ^ ('"' * kOnes)) |
          zeroByte(word ^ ('\\' * kOnes))) != 0;
}

// Writes one byte of a JSON string at to (six bytes of room) and gives the end.
char* PutJsonByte(char* to, char byte, const TUtf8Codes& codes) {
  static const char kHex[] = "0123456789ABCDEF";
  const auto c = static_cast<unsigned char>(byte);
  if (c >= 0x80) return PutUtf8(to, byte, codes);
  if (c == '"' || c == '\\') {
    to[0] = '\\';
    to[1] = byte;
    return to + 2;
  }
  if (c < 0x20) {
    std::memcpy(to, "\\u00", 4);
    to[4] = kHex[c >> 4];
    to[5] = kHex[c & 0x0F];
    return to + 6;
  }
  *to = byte;
  return to + 1;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view windows1251) {
  const TUtf8Codes* codes = Windows1251Utf8Codes();
  if (!codes) throw EInOutError("Cannot convert a text to UTF-8: the C library has no converter");
  // Written through a pointer into room for the longest form ("\u001F": six
  // bytes a byte) and the quotes, then cut to what it took. Eight plain
  // bytes are copied at once.
  const size_t old = out.size();
  out.resize(old + 6 * windows1251.size() + 2);
  char* to = out.data() + old;
  *to++ = '"';
  to = WriteByWords(to, windows1251, HasJsonSpecial,
                    [codes](char* at, char byte) { return PutJsonByte(at, byte, *codes); });
  *to++ = '"';
  out.resize(static_cast<size_t>(to - out.data()));
}

namespace {

// The digest of everything the software's exports show: each computer's
// name and page and its programs (numbers into the run's titles, with the
// titles), and the separator. Far cheaper than making them.
std::string SoftwareExportDigest(const TRunLists& lists, char delimiter, const std::string& madeWith) {
  TDigest digest;
  digest.Add(madeWith).Add(std::string_view(&delimiter, 1));
  for (size_t id = 0; id < lists.Programs.Count(); ++id) digest.Add(lists.Programs.Text(static_cast<int>(id)));
  for (const TComputerFacts& c : lists.Computers) {
    if (c.ProgramIds.empty()) continue;
    // The numbers are mixed a word at a time: a byte at a time, as the
    // digest goes, they would cost a sixth of making the exports.
    uint64_t ids = c.ProgramIds.size();
    for (const int id : c.ProgramIds) {
      ids = (ids ^ static_cast<uint32_t>(id)) * 0x9E3779B97F4A7C15ull;
      ids ^= ids >> 32;
    }
    const std::string idsText = std::to_string(ids);
    digest.Add(c.Name).Add(c.Page).Add(idsText);
  }
  return digest.Hex();
}

}  // namespace

int WriteExports(IDisk& disk, TProducedFiles& produced, const TSettings& settings, const TRunLists& lists,
                 const THealthFindings& health, TExportParts parts, const TExportMemory& memory) {
  const std::string& folder = settings.ConfigsDir;
  const bool keepSame = !settings.AllFiles;
  const char delimiter = ExportDelimiter(settings.ExportDelimiter);
  int written = 0;
  // A spreadsheet file holds the rows of its CSV file: when that came out
  // as it was, so would the spreadsheet, whose making (compressing millions
  // of cells) costs more than all the other exports together.
  const auto wanted = [&](bool csvWritten, const char* name) {
    return csvWritten || !keepSame || !FileExists(disk, folder + "/" + name);
  };
  const auto made = [&](const char* name) {
    if (FileExists(disk, folder + "/" + name)) produced.Add(folder + "/" + name);
  };
  if (parts.Computers) {
    const bool computersCsv = WriteComputersCsv(disk, folder, lists, delimiter, keepSame);
    written += computersCsv ? 1 : 0;
    written += WriteComputersJson(disk, folder, lists, health, keepSame) ? 1 : 0;
    if (wanted(computersCsv, "computers.xlsx")) written += WriteComputersXlsx(disk, folder, lists, keepSame) ? 1 : 0;
    for (const char* name : {"computers.csv", "computers.json", "computers.xlsx"}) made(name);
  }
  if (parts.Software) {
    const char* const names[] = {"software.csv", "software.xlsx"};
    const bool trustRecord = keepSame && !memory.MadeWith.empty() && memory.MadeBefore;
    const std::string digest = trustRecord ? SoftwareExportDigest(lists, delimiter, memory.MadeWith) : "";
    const auto stamp = [&](const char* name) { return MadeFromStamp(digest, disk.Stat(folder + "/" + name)); };
    bool upToDate = trustRecord;
    for (const char* name : names) {
      if (!upToDate) break;
      const std::string now = stamp(name);
      upToDate = !now.empty() && memory.MadeBefore(folder + "/" + name) == now;
    }
    if (!upToDate) {
      const bool softwareCsv = WriteSoftwareCsv(disk, folder, lists, delimiter, keepSame);
      written += softwareCsv ? 1 : 0;
      if (wanted(softwareCsv, "software.xlsx")) written += WriteSoftwareXlsx(disk, folder, lists, keepSame) ? 1 : 0;
    }
    for (const char* name : names) {
      const std::string now = digest.empty() ? "" : stamp(name);
      if (FileExists(disk, folder + "/" + name)) produced.Add(folder + "/" + name, now);
    }
  }
  return written;
}
