#pragma once
// The state of one conversion run: every run-wide list with its line layout,
// the templates, scratch lists, counters and flags, and the services the run
// talks to (settings, log, platform, progress bar). TForm1 owns one per run;
// every operation of the run takes it explicitly.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "storage/Settings.h"
#include "storage/StringList.h"
#include "storage/kvIniFile.h"

class TRunLog;
class IPlatform;
class TkvProgress;
class TBoardLookup;  // template/Motherboard.h
struct TSmartState;  // template/Smart.h
class TPagePipeline;  // convert/PagePipeline.h

// A software title as the lists carry it: escaped, and its checksum tag.
struct TSoftTitle {
  std::string Title;
  std::string Tag;
};

// Which computer has which software title, for summary page 7. A run meets
// millions of (title, computer) pairs, so each title and each computer's
// owner record is held once and a pair is two small numbers. The owner line
// of a pair reads "[crc]|name|file|invN|userText|date|": the title's tag,
// then the computer's record.
class TSoftOwners {
 public:
  // The id of the title registered under a raw report text, or -1.
  int FindTitle(const std::string& raw) const;
  // Registers a title under its raw text (a raw text known already keeps its
  // title) and gives its id.
  int AddTitle(const std::string& raw, TSoftTitle title);
  // Registers a computer's owner record "name|file|invN|userText|date|".
  int AddComputer(std::string record);
  // Computer `computer` has title `title` (ids given by the two above).
  void Add(int title, int computer);

  size_t Count() const { return owners_.size(); }
  bool Empty() const { return owners_.empty(); }
  // The owner line and the escaped title of pair i, in insertion order.
  std::string Line(size_t i) const;
  const std::string& Title(size_t i) const { return titles_[owners_[i].title].Title; }
  int TitleId(size_t i) const { return owners_[i].title; }
  int ComputerId(size_t i) const { return owners_[i].computer; }

  size_t TitleCount() const { return titles_.size(); }
  const TSoftTitle& TitleById(int id) const { return titles_[id]; }
  size_t ComputerCount() const { return computers_.size(); }
  const std::string& Computer(int id) const { return computers_[id]; }

  // Forgets every pair, title and computer and gives their memory back.
  void Clear();

 private:
  struct TOwner {
    int title;
    int computer;
  };
  std::vector<TOwner> owners_;
  std::vector<TSoftTitle> titles_;
  std::vector<std::string> computers_;
  // Raw title text -> title id: open addressing over one flat array, because
  // this is looked up for every title of every computer and a node per entry
  // costs a cache miss or two each time.
  struct TTitleSlot {
    size_t hash = 0;
    int id = -1;
  };
  // The slot of raw: its own, or the empty one where it would go.
  size_t TitleSlot(const std::string& raw, size_t hash) const;
  void GrowTitleSlots();
  std::vector<std::string> rawTitles_;
  std::vector<TTitleSlot> titleSlots_;
};

struct TRunState {
  TRunState(TSettings& settings, TRunLog& log, std::string& procName, IPlatform& platform, TkvProgress& progress);
  ~TRunState();
  TRunState(const TRunState&) = delete;
  TRunState& operator=(const TRunState&) = delete;

  // Services.
  TSettings& Settings;
  TRunLog& Log;
  std::string& ProcName;  // the step that is running, for the error handler
  IPlatform& Platform;
  TkvProgress& Progress;

  // Writes a log line when TestMode > 0.
  void Write2Log(const std::string& text);

  // Input scan.
  TStringList InputFiles;  // names, ascending byte order
  TStringList InputFileDates;  // name + " " + date text
  std::unordered_map<std::string, std::string> InputFileDateIndex;  // exact name -> date text
  TStringList ImageNames;   // lower-case *.gif names, sorted
  TStringList SectionNames;
  TStringList MacVendors;
  TStringList OutHTML;

  // Templates, loaded on first use (absent until then).
  std::optional<TStringList> StartTemplate, ListTemplate, SubListTemplate, EndTemplate;
  TStringList WorkList, BlockLines, WorkList2;

  // Run-wide lists: SortLists[1..5], SvodLists[6..10] (index 0 unused).
  std::array<TStringList, 6> SortLists;
  std::array<TStringList, 11> SvodLists;
  // Page 7 lists a computer under a title when its own title equals it
  // (letter case ignored), never through a checksum collision. Every raw
  // title met in this run is held there once, escaped and tagged once.
  TSoftOwners SoftOwners;
  // The lines of SvodLists[7] and USvodItems[k] with their letter case
  // folded: the lists take each text once, in the spelling met first, and are
  // sorted once after the per-file pass instead of on every insertion.
  std::unordered_set<std::string> SoftTitleKeys;
  std::array<std::unordered_set<std::string>, 6> USvodItemKeys;
  std::array<TStringList, 6> USvodItems, USvodTags, USvodComputers;
  // The matched items of each USvodComputers[k] line, same index, for the
  // same reason.
  std::array<std::vector<std::vector<std::string>>, 6> USvodComputerItems;
  TStringList UserSortLines;
  std::string UserSortFirstChars;

  long long SNumber = 0;
  bool FileChanged = true;
  bool AnyFileChanged = false;
  // False when the state file showed before the per-file pass that no report
  // changed: the page builder then only screens each report.
  bool ListsWanted = true;
  // Threads that build and write the computer pages (0: this thread does),
  // and the pipeline that feeds them, started with the first changed report.
  int PageWorkers = 0;
  std::unique_ptr<TPagePipeline> Pages;
  std::unique_ptr<TkvIniFile> FilesIni;  // the state file, opened by the first CheckFileDate
  std::string StateFilePath;

  // Step trace of the page builder.
  long long StepCounter = 0;
  std::string StepBase;

  // Look-ups loaded on first use, released with the run.
  std::unique_ptr<TBoardLookup> Board;
  std::unique_ptr<TSmartState> Smart;
};

// Writes the lines of run.OutHTML to path (each followed by CR LF), replacing
// the file atomically. Throws EFCreateError when it cannot be written.
void OutHTML_SaveToFile(TRunState& run, const std::string& path);
