#pragma once
// The one reading of a report's facts: identity, every adapter's MAC and
// every IP address, processor, memory, disks, drives, the programs in the
// order and extent the computer page lists them, and the S.M.A.R.T. values
// that matter. The exports, the catalog, the search index, the health page
// and the history all take a computer from here, so none of them can see
// less of a report than its page does. Texts are the report's own bytes
// (windows-1251), trimmed, not escaped for a page.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A S.M.A.R.T. attribute of a disk worth a warning: failing by the drive's
// own threshold, or a watched attribute whose raw value is above 0.
struct TSmartFinding {
  int Disk = 0;           // 0..3
  std::string DiskInfo;   // the disk's own description
  int Attribute = 0;
  std::string Name;       // from the SMART reference list
  std::string Raw;        // the raw value as reported
  bool Failing = false;   // at or below its non-zero threshold
  long long Value = -1, Threshold = -1;
};

// A network adapter: its address as the report writes it and its maker by
// the MAC list ("" when the list does not know it).
struct TAdapter {
  std::string MAC, Maker;
};

// A disk as the history knows it: its description ("MODEL  80 Gb  S/N X
// FW Y") and the raw values of the watched S.M.A.R.T. attributes.
struct TDiskFacts {
  std::string Info;
  std::vector<std::pair<int, std::string>> WatchedRaw;  // attribute, raw value's digits
};

struct TComputerFacts {
  std::string File;  // the report file's name
  std::string Page;  // the computer page's file name, "NAME.htm"
  std::string Name, InventoryNumber, User, RecordDate, OS;
  std::vector<std::string> IPs;    // every address of IP_Addr; the first is the computer's
  std::vector<TAdapter> Adapters;  // MAC_Addr, then MAC_Addr1.. as the page lists them
  std::string Processor;           // [Computer] CPU whole
  std::string Clock, Memory, DiskTotal;  // MHz, MB, MB as written ("" when missing)
  std::string Board, BIOS, Serial;
  std::vector<std::string> Drives;  // "C: NTFS 37.2 Gb, free 8.1 Gb"
  std::vector<TDiskFacts> HardDisks;
  std::vector<TSmartFinding> Smart;
  // The programs of [Windows_Soft] as the page lists them: every Win_Soft_
  // key whatever its number (a gap ends nothing), alphabetical with letter
  // case ignored, each title once in the spelling met first.
  std::vector<std::string> Programs;
  // The same titles by their numbers in the run's lists (TRunLists::AddComputer
  // moves Programs here).
  std::vector<int> ProgramIds;
  // "name|file|invN|userText|date|": the computer as the list pages show
  // it, escaped (set by the page builder).
  std::string ListRecord;

  const std::string& IP() const;     // the first address, or ""
  const std::string& MAC() const;    // the first adapter's, or ""
  const std::string& Maker() const;  // the first adapter's maker, or ""
};

class TkvIniFile;
struct TRunInputs;

// Reads the facts of the report of file `file`.
TComputerFacts ReadComputerFacts(const TRunInputs& in, const std::string& file, TkvIniFile& report);
// The programs of a report, as TComputerFacts::Programs: of the first
// `limit` Win_Soft_ keys.
std::vector<std::string> ReadPrograms(TkvIniFile& report, size_t limit = SIZE_MAX);
// How many programs a report names (ReadPrograms without a limit, neither
// folded nor sorted): what [LIMITS] Programs is held against.
size_t CountPrograms(TkvIniFile& report);
// False when the report cannot name more than limit programs (its software
// section has no more lines), which is told without counting them.
bool MayHoldMorePrograms(TkvIniFile& report, size_t limit);
// The addresses of an IP_Addr text: the words between blanks, commas and
// semicolons.
std::vector<std::string> SplitAddresses(const std::string& text);
// The attribute numbers of a list like "5,187,188" or ",1,5,10,".
std::vector<int> AttributeNumbers(const std::string& list);
