#include "convert/Exports.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "storage/Errors.h"
#include "storage/TextEncoding.h"
#include "storage/kvFileUtils.h"

namespace {

const char* const kByteOrderMark = "\xEF\xBB\xBF";

// Appends a windows-1251 text in UTF-8.
void AppendUtf8(std::string& out, std::string_view text) {
  if (!AppendWindows1251AsUtf8(out, text))
    throw EInOutError("Cannot convert a text to UTF-8: the C library has no converter");
}

// The columns of computers.csv and the keys of computers.json, in order.
struct TColumn {
  const char* Title;
  const char* Key;
  std::string TComputerFacts::*Field;
};
const TColumn kColumns[] = {
    {"Name", "name", &TComputerFacts::Name},
    {"Inventory number", "inventoryNumber", &TComputerFacts::InventoryNumber},
    {"User", "user", &TComputerFacts::User},
    {"IP address", "ip", &TComputerFacts::IP},
    {"MAC address", "mac", &TComputerFacts::MAC},
    {"Adapter maker", "adapterMaker", &TComputerFacts::AdapterMaker},
    {"Record date", "recordDate", &TComputerFacts::RecordDate},
    {"Operating system", "os", &TComputerFacts::OS},
    {"Processor", "processor", &TComputerFacts::Processor},
    {"Clock, MHz", "clockMHz", &TComputerFacts::Clock},
    {"Memory, MB", "memoryMB", &TComputerFacts::Memory},
    {"Disks, MB", "disksMB", &TComputerFacts::Disks},
    {"Board", "board", &TComputerFacts::Board},
    {"BIOS", "bios", &TComputerFacts::BIOS},
    {"Serial number", "serial", &TComputerFacts::Serial},
    {"Page", "page", &TComputerFacts::Page},
};

// An export file; with keepSame one that comes out as it was is left alone.
TAtomicFileWriter OpenExport(IDisk& disk, const std::string& path, bool keepSame) {
  if (keepSame) return TAtomicFileWriter::KeepingSame(disk, path);
  return TAtomicFileWriter(disk, path, false);
}

bool WriteComputersCsv(IDisk& disk, TProducedFiles& produced, const std::string& folder, const TRunLists& lists, bool keepSame) {
  TAtomicFileWriter out = OpenExport(disk, folder + "/computers.csv", keepSame);
  std::string line = kByteOrderMark;
  for (const TColumn& c : kColumns) {
    if (&c != kColumns) line += ',';
    AppendCsvField(line, c.Title);
  }
  out.Append(line);
  for (const TComputerFacts& computer : lists.Computers) {
    line.clear();
    for (const TColumn& c : kColumns) {
      if (&c != kColumns) line += ',';
      AppendCsvField(line, computer.*c.Field);
    }
    out.Append(line);
  }
  out.Commit();
  produced.Add(out.Path());
  return !out.Kept();
}

// A text per title id, made the first time it is asked for: a title is
// shared by many computers, and converting it once per row would cost more
// than all the rest of the file.
class TTitleTexts {
 public:
  using TMake = void (*)(std::string&, std::string_view);
  TTitleTexts(const TSoftOwners& owners, TMake make) : owners_(owners), make_(make), texts_(owners.TitleCount()) {}
  const std::string& Of(int id) {
    std::optional<std::string>& text = texts_[static_cast<size_t>(id)];
    if (!text) make_(text.emplace(), owners_.RawTitle(id));
    return *text;
  }

 private:
  const TSoftOwners& owners_;
  TMake make_;
  std::vector<std::optional<std::string>> texts_;
};

bool WriteSoftwareCsv(IDisk& disk, TProducedFiles& produced, const std::string& folder, const TRunLists& lists, bool keepSame) {
  // "name,page," of every owner id that leads back to a computer.
  const TSoftOwners& owners = lists.SoftOwners;
  std::vector<std::optional<std::string>> rowStart(owners.ComputerCount());
  for (const TComputerFacts& c : lists.Computers) {
    if (c.SoftwareId < 0) continue;
    std::string& start = rowStart[static_cast<size_t>(c.SoftwareId)].emplace();
    AppendCsvField(start, c.Name);
    start += ',';
    AppendCsvField(start, c.Page);
    start += ',';
  }
  TTitleTexts titles(owners, AppendCsvField);
  TAtomicFileWriter out = OpenExport(disk, folder + "/software.csv", keepSame);
  out.Append(std::string(kByteOrderMark) + "Computer,Page,Title");
  std::string line;
  for (size_t i = 0; i < owners.Count(); ++i) {
    const std::optional<std::string>& start = rowStart[static_cast<size_t>(owners.ComputerId(i))];
    if (!start) continue;
    line = *start;
    line += titles.Of(owners.TitleId(i));
    out.Append(line);
  }
  out.Commit();
  produced.Add(out.Path());
  return !out.Kept();
}

// The software titles of every computer, by its index.
std::vector<std::vector<int>> TitlesOfComputers(const TRunLists& lists) {
  std::vector<int> computerOfOwner(lists.SoftOwners.ComputerCount(), -1);
  for (size_t i = 0; i < lists.Computers.size(); ++i)
    if (lists.Computers[i].SoftwareId >= 0) computerOfOwner[static_cast<size_t>(lists.Computers[i].SoftwareId)] = static_cast<int>(i);
  std::vector<std::vector<int>> titles(lists.Computers.size());
  const TSoftOwners& owners = lists.SoftOwners;
  for (size_t i = 0; i < owners.Count(); ++i) {
    const int computer = computerOfOwner[static_cast<size_t>(owners.ComputerId(i))];
    if (computer >= 0) titles[static_cast<size_t>(computer)].push_back(owners.TitleId(i));
  }
  return titles;
}

// Appends "key":value-string for an ASCII key.
void AppendJsonMember(std::string& out, const char* key, std::string_view windows1251) {
  AppendJsonString(out, key);
  out += ':';
  AppendJsonString(out, windows1251);
}

void AppendComputerObject(std::string& out, const TComputerFacts& computer, const std::vector<int>& titleIds,
                          TTitleTexts& titles, const std::vector<std::pair<std::string, std::string>>& findings) {
  out += '{';
  for (const TColumn& c : kColumns) {
    AppendJsonMember(out, c.Key, computer.*c.Field);
    out += ',';
  }
  out += "\"software\":[";
  for (size_t t = 0; t < titleIds.size(); ++t) {
    if (t) out += ',';
    out += titles.Of(titleIds[t]);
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

bool WriteComputersJson(IDisk& disk, TProducedFiles& produced, const std::string& folder, const TRunLists& lists, const THealthFindings& health,
                        bool keepSame) {
  const std::vector<std::vector<int>> titleIds = TitlesOfComputers(lists);
  TTitleTexts titles(lists.SoftOwners, AppendJsonString);
  const THealthFindings::TPerComputer findings = health.ByComputer(lists.Computers.size());
  TAtomicFileWriter out = OpenExport(disk, folder + "/computers.json", keepSame);
  out.Append("[");
  std::string object;
  for (size_t i = 0; i < lists.Computers.size(); ++i) {
    object.clear();
    AppendComputerObject(object, lists.Computers[i], titleIds[i], titles, findings[i]);
    if (i + 1 < lists.Computers.size()) object += ',';
    out.Append(object);
  }
  out.Append("]");
  out.Commit();
  produced.Add(out.Path());
  return !out.Kept();
}

}  // namespace

void AppendCsvField(std::string& out, std::string_view windows1251) {
  const std::string_view text = windows1251;
  const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                      (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quoted) return AppendUtf8(out, text);
  out += '"';
  size_t start = 0;
  for (size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"', start)) {
    AppendUtf8(out, text.substr(start, quote + 1 - start));
    out += '"';
    start = quote + 1;
  }
  AppendUtf8(out, text.substr(start));
  out += '"';
}

void AppendJsonString(std::string& out, std::string_view windows1251) {
  out += '"';
  size_t plain = 0;  // start of the run not yet appended
  for (size_t i = 0; i < windows1251.size(); ++i) {
    const auto c = static_cast<unsigned char>(windows1251[i]);
    if (c != '"' && c != '\\' && c >= 0x20) continue;
    AppendUtf8(out, windows1251.substr(plain, i - plain));
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
      out += escaped;
    }
    plain = i + 1;
  }
  AppendUtf8(out, windows1251.substr(plain));
  out += '"';
}

int WriteExports(IDisk& disk, TProducedFiles& produced, const std::string& folder, const TRunLists& lists,
                 const THealthFindings& health, bool keepSame, TExportParts parts) {
  int written = 0;
  if (parts.Computers) {
    written += WriteComputersCsv(disk, produced, folder, lists, keepSame) ? 1 : 0;
    written += WriteComputersJson(disk, produced, folder, lists, health, keepSame) ? 1 : 0;
  }
  if (parts.Software) written += WriteSoftwareCsv(disk, produced, folder, lists, keepSame) ? 1 : 0;
  return written;
}
