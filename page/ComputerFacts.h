#pragma once
// What the health page and the exports tell about one computer: the raw
// report values (not escaped for a page), its drives and the S.M.A.R.T.
// values worth a warning. The page builder gathers them on the run's thread.
#include <string>
#include <vector>

// A watched S.M.A.R.T. attribute of a disk whose raw value is above 0.
struct TSmartFinding {
  int Disk = 0;           // 0..3
  std::string DiskInfo;   // the disk's own description
  int Attribute = 0;
  std::string Name;       // from the SMART reference list
  std::string Raw;        // the raw value as reported
};

struct TComputerFacts {
  std::string File;  // the report file's name
  std::string Page;  // the computer page's file name, "NAME.htm"
  std::string Name, InventoryNumber, User, IP, MAC, AdapterMaker, RecordDate, OS;
  std::string Processor, Clock, Memory, Disks, Board, BIOS, Serial;
  std::vector<std::string> Drives;  // "C: NTFS 37.2 Gb, free 8.1 Gb"
  std::vector<TSmartFinding> Smart;
  int SoftwareId = -1;  // the computer's id among the software owners; -1: no titles
};

class TkvIniFile;
struct TRunInputs;

// The S.M.A.R.T. values of a report worth a warning: a watched attribute
// whose raw value is above 0, and a watched or critical attribute (as the
// reference list marks them) whose value has fallen to its threshold, the
// drive's own sign of failing. The raw values of critical attributes alone
// say little (a read error rate's raw value is a vendor's counter).
std::vector<TSmartFinding> SmartFindings(const TRunInputs& in, TkvIniFile& report);
// The attribute numbers of a list like "5,187,188" or ",1,5,10,".
std::vector<int> AttributeNumbers(const std::string& list);
