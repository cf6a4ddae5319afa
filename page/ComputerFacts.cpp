#include "page/ComputerFacts.h"

#include <algorithm>
#include <map>

#include "page/PageBuilder.h"
#include "page/RunInputs.h"
#include "page/Values.h"
#include "storage/CaseFold.h"
#include "storage/StringList.h"
#include "storage/kvIniFile.h"
#include "storage/kvStrUtils.h"
#include "template/MacLookup.h"
#include "template/Smart.h"

namespace {

constexpr int kDisks = 4;
constexpr int kAttributes = 256;
constexpr int kMoreAdapters = 5;  // MAC_Addr1 .. MAC_Addr5

const std::string kComputerWord = "\xCA\xEE\xEC\xEF\xFC\xFE\xF2\xE5\xF0 ";  // "Компьютер "
const std::string kEmpty;

bool Has(const std::vector<int>& list, int n) { return std::find(list.begin(), list.end(), n) != list.end(); }

// The number a text is made of ("12"), or -1: keys like "HDD0_194" are cut
// into their numbers with it.
int Decimal(std::string_view text) {
  if (text.empty() || text.size() > 4) return -1;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The maker of "( maker )" as MAClist gives it.
std::string MakerOf(const TStringList& vendors, const std::string& mac) {
  std::string maker = MAClist(vendors, mac);
  if (maker.size() >= 4) maker = maker.substr(2, maker.size() - 4);
  return Trim(maker);
}

std::vector<TAdapter> ReadAdapters(const TRunInputs& in, TkvIniFile& report) {
  std::vector<TAdapter> adapters;
  const std::string first = Trim(report.ReadString("Info", "MAC_Addr", ""));
  if (!first.empty()) adapters.push_back({first, MakerOf(in.MacVendors, first)});
  // The page lists the further adapters up to the first empty key.
  for (int i = 1; i <= kMoreAdapters; ++i) {
    const std::string mac = report.ReadString("Info", "MAC_Addr" + std::to_string(i), "");
    if (mac.empty()) break;
    if (!Trim(mac).empty()) adapters.push_back({Trim(mac), MakerOf(in.MacVendors, mac)});
  }
  return adapters;
}

std::vector<std::string> ReadDrives(TkvIniFile& report) {
  TStringList keys;
  report.ReadSectionKeys("Computer", keys);
  std::vector<std::string> drives;
  for (const std::string& key : keys) {
    if (Contains(key, "CPU.") || !Contains(key, "Drive_")) continue;
    // A bare drive letter ("C: ") says nothing worth a row.
    std::string v = report.ReadString("Computer", key, "");
    if (v.size() > 3) drives.push_back(std::move(v));
  }
  return drives;
}

// The S.M.A.R.T. section read in one walk over its keys: for each shown
// disk (a description of 2 characters or more) its attributes' records, the
// first of each number as the page reads it.
struct TDiskRecords {
  std::string Info;
  std::map<int, std::string> Records;  // attribute -> record of 2 characters or more
};

std::vector<std::pair<int, TDiskRecords>> ReadSmartSection(const std::string& section, TkvIniFile& report) {
  TStringList keys;
  report.ReadSectionKeys(section, keys);
  std::map<int, TDiskRecords> disks;
  for (const std::string& key : keys) {
    // "HDD" + disk + "_" + attribute or "Info", letter case ignored as the
    // document's look-ups ignore it.
    if (key.size() < 6 || !SameFolded(std::string_view(key).substr(0, 3), "HDD") || key[4] != '_') continue;
    const int disk = key[3] - '0';
    if (disk < 0 || disk >= kDisks) continue;
    const std::string_view rest = std::string_view(key).substr(5);
    if (SameFolded(rest, "Info")) {
      disks[disk].Info = report.ReadString(section, key, "");
      continue;
    }
    const int attribute = Decimal(rest);
    if (attribute < 0 || attribute >= kAttributes || disks[disk].Records.count(attribute)) continue;
    const std::string record = report.ReadString(section, key, "");
    if (record.size() >= 2) disks[disk].Records.emplace(attribute, record);
  }
  std::vector<std::pair<int, TDiskRecords>> shown;
  for (auto& [disk, records] : disks)
    if (records.Info.size() >= 2) shown.emplace_back(disk, std::move(records));
  return shown;
}

// The disks with the raw values history follows, and the findings the
// health page lists: any attribute at or below its non-zero threshold, and
// a watched attribute whose raw value is above 0.
void ReadSmart(const TRunInputs& in, TkvIniFile& report, TComputerFacts& f) {
  const TSmartLookup& smart = in.Sections.Smart;
  for (const auto& [disk, records] : ReadSmartSection(smart.Section, report)) {
    TDiskFacts d{Trim(records.Info), {}};
    for (const auto& [attribute, text] : records.Records) {
      const TSmartRecord r = ParseSmartRecord(text);
      const bool watched = Has(in.WatchedAttributes, attribute);
      if (watched && r.RawNumber >= 0) d.WatchedRaw.emplace_back(attribute, std::to_string(r.RawNumber));
      const bool failing = SmartFailing(r);
      if (!failing && !(watched && r.RawNumber > 0)) continue;
      f.Smart.push_back(
          {disk, d.Info, attribute, smart.AttrName(attribute), r.Raw, failing, r.Value, r.Threshold});
    }
    f.HardDisks.push_back(std::move(d));
  }
  if (!f.HardDisks.empty()) return;
  // Without S.M.A.R.T. values the devices name the disks.
  for (const std::string_view device : report.ReadNumberedValues("Current_Config", "Device_", 100))
    if (StartsWith(UpperCaseAscii(std::string(device.substr(0, 4))), "HDD "))
      f.HardDisks.push_back({Trim(std::string(device.substr(4))), {}});
}

}  // namespace

const std::string& TComputerFacts::IP() const { return IPs.empty() ? kEmpty : IPs.front(); }
const std::string& TComputerFacts::MAC() const { return Adapters.empty() ? kEmpty : Adapters.front().MAC; }
const std::string& TComputerFacts::Maker() const { return Adapters.empty() ? kEmpty : Adapters.front().Maker; }

std::vector<int> AttributeNumbers(const std::string& list) {
  std::vector<int> numbers;
  int32_t n = 0;
  std::string piece;
  for (size_t i = 0; i <= list.size(); ++i) {
    if (i < list.size() && list[i] != ',') {
      piece += list[i];
      continue;
    }
    if (TryStrToInt(Trim(piece), n) && n >= 0 && n < kAttributes && !Has(numbers, n)) numbers.push_back(n);
    piece.clear();
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::vector<std::string> SplitAddresses(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (size_t i = 0; i <= text.size(); ++i) {
    const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
    if (c > ' ' && c != ',' && c != ';') {
      word += static_cast<char>(c);
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  return words;
}

namespace {

bool IsProgramKey(std::string_view key) { return key.size() >= 9 && SameFolded(key.substr(0, 9), "Win_Soft_"); }

}  // namespace

size_t CountPrograms(TkvIniFile& report) {
  size_t count = 0;
  report.ForEachValue("Windows_Soft", [&](std::string_view key, std::string_view value) {
    if (IsProgramKey(key) && !TrimView(value).empty()) ++count;
  });
  return count;
}

bool MayHoldMorePrograms(TkvIniFile& report, size_t limit) {
  // Each program stands on a line of its own.
  return report.SectionLineCount("Windows_Soft") > limit;
}

std::vector<std::string> ReadPrograms(TkvIniFile& report, size_t limit) {
  std::vector<std::string_view> titles;
  // Whether the titles are the section's values as they stand (every key a
  // program's, no blank around a value, none empty, none past the limit).
  bool asTheyStand = true;
  report.ForEachValue("Windows_Soft", [&](std::string_view key, std::string_view value) {
    if (titles.size() >= limit || !IsProgramKey(key)) {
      asTheyStand = false;
      return;
    }
    const std::string_view title = TrimView(value);
    if (title.size() != value.size() || title.empty()) asTheyStand = false;
    if (!title.empty()) titles.push_back(title);
  });
  // As the page's sorted list: letter case ignored, the first spelling kept.
  // Titles as they stand are sorted as the page's section sorts them, once.
  const std::vector<std::string_view> sorted =
      asTheyStand ? report.SortedDistinctValues("Windows_Soft") : SortedDistinctTexts(titles);
  return std::vector<std::string>(sorted.begin(), sorted.end());
}

TComputerFacts ReadComputerFacts(const TRunInputs& in, const std::string& file, TkvIniFile& report) {
  TComputerFacts f;
  f.File = file;
  f.Page = ComputerPageBase(file) + ".htm";
  const std::string name = report.ReadString("Info", "Computer_Name", "");
  f.Name = Trim(name);
  // The [Info] number wins; [InventoryData] is its fallback, and the
  // computer name the last one, as on the page.
  const std::string inventoryData = report.ReadString("InventoryData", "InventoryNumber", kComputerWord + name);
  f.InventoryNumber = Trim(report.ReadString("Info", "InventoryNumber", inventoryData));
  f.User = Trim(report.ReadString("Info", "Current_User_Name", ""));
  f.RecordDate = Trim(report.ReadString("Info", "Record_Date", ""));
  f.OS = Trim(report.ReadString("Info", "System", ""));
  f.IPs = SplitAddresses(report.ReadString("Info", "IP_Addr", ""));
  f.Adapters = ReadAdapters(in, report);
  f.Processor = Trim(report.ReadString("Computer", "CPU", ""));
  f.Clock = Trim(report.ReadString("Computer", "CPU_Freq_in_MHz", ""));
  f.Memory = Trim(report.ReadString("Computer", "Memory_in_Mb", ""));
  f.DiskTotal = Trim(report.ReadString("Computer", "Total_HDD_in_Mb", ""));
  const std::string bios = report.ReadString("Computer", "BIOS", "");
  f.BIOS = Trim(bios);
  f.Board = Trim(report.ReadString("Hardware", "Board Product", "") + " " + in.Board->Motherboard(bios));
  f.Serial = Trim(OemFilter(report.ReadString("Hardware", "System ser.N", "")));
  f.Drives = ReadDrives(report);
  ReadSmart(in, report, f);
  // A report past [LIMITS] Programs gives the catalog and the exports its
  // first programs only, as it gives the lists.
  f.Programs = ReadPrograms(report, static_cast<size_t>(std::max(in.Settings.Programs, 0)));
  return f;
}
