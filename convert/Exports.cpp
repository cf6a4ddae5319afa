#include "convert/Exports.h"

#include <cstdio>

#include "storage/Errors.h"
#include "storage/TextEncoding.h"
#include "storage/kvFileUtils.h"

namespace {

const char* const kByteOrderMark = "\xEF\xBB\xBF";

std::string Utf8(const std::string& text) {
  const auto converted = Windows1251ToUtf8(text);
  if (!converted) throw EInOutError("Cannot convert a text to UTF-8: the C library has no converter");
  return *converted;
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

void WriteComputersCsv(const std::string& folder, const TRunLists& lists) {
  TAtomicFileWriter out(folder + "/computers.csv", false);
  std::string header = kByteOrderMark;
  for (const TColumn& c : kColumns) header += std::string(&c == kColumns ? "" : ",") + CsvField(c.Title);
  out.Append(header);
  for (const TComputerFacts& computer : lists.Computers) {
    std::string row;
    for (const TColumn& c : kColumns) row += (&c == kColumns ? "" : ",") + CsvField(Utf8(computer.*c.Field));
    out.Append(row);
  }
  out.Commit();
}

void WriteSoftwareCsv(const std::string& folder, const TRunLists& lists) {
  // Owner ids lead back to the computers that have titles.
  std::vector<const TComputerFacts*> byOwner(lists.SoftOwners.ComputerCount(), nullptr);
  for (const TComputerFacts& c : lists.Computers)
    if (c.SoftwareId >= 0) byOwner[static_cast<size_t>(c.SoftwareId)] = &c;
  TAtomicFileWriter out(folder + "/software.csv", false);
  out.Append(std::string(kByteOrderMark) + "Computer,Page,Title");
  const TSoftOwners& owners = lists.SoftOwners;
  for (size_t i = 0; i < owners.Count(); ++i) {
    const TComputerFacts* c = byOwner[static_cast<size_t>(owners.ComputerId(i))];
    if (!c) continue;
    out.Append(CsvField(Utf8(c->Name)) + "," + CsvField(Utf8(c->Page)) + "," +
               CsvField(Utf8(owners.RawTitle(owners.TitleId(i)))));
  }
  out.Commit();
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

void WriteComputersJson(const std::string& folder, const TRunLists& lists, const THealthFindings& health) {
  const std::vector<std::vector<int>> titles = TitlesOfComputers(lists);
  TAtomicFileWriter out(folder + "/computers.json", false);
  out.Append("[");
  for (size_t i = 0; i < lists.Computers.size(); ++i) {
    const TComputerFacts& computer = lists.Computers[i];
    std::string object = "{";
    for (const TColumn& c : kColumns) object += JsonString(c.Key) + ":" + JsonString(Utf8(computer.*c.Field)) + ",";
    object += JsonString("software") + ":[";
    for (size_t t = 0; t < titles[i].size(); ++t)
      object += (t ? "," : "") + JsonString(Utf8(lists.SoftOwners.RawTitle(titles[i][t])));
    object += "]," + JsonString("health") + ":[";
    bool first = true;
    for (const auto& [kind, text] : health.Of(i, lists.Computers)) {
      object += (first ? "" : ",") + std::string("{") + JsonString("kind") + ":" + JsonString(kind) + "," +
                JsonString("text") + ":" + JsonString(Utf8(text)) + "}";
      first = false;
    }
    object += "]}";
    out.Append(object + (i + 1 < lists.Computers.size() ? "," : ""));
  }
  out.Append("]");
  out.Commit();
}

}  // namespace

std::string CsvField(const std::string& utf8) {
  const bool quoted = utf8.find_first_of(",\"\r\n") != std::string::npos ||
                      (!utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' '));
  if (!quoted) return utf8;
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (char ch : utf8) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
      out += escaped;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

int WriteExports(const std::string& folder, const TRunLists& lists, const THealthFindings& health) {
  WriteComputersCsv(folder, lists);
  WriteSoftwareCsv(folder, lists);
  WriteComputersJson(folder, lists, health);
  return 3;
}
