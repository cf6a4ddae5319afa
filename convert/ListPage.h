#pragma once
// What the writers of the run's list, feature and title pages share: the
// run's inputs and lists, the observer, and the files they produce; and how
// one such page is written.
#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "convert/RunObserver.h"
#include "page/RunLists.h"
#include "platform/Clock.h"
#include "platform/Disk.h"
#include "storage/Settings.h"
#include "storage/StringList.h"
#include "storage/kvFileUtils.h"

class TLicenseBook;
struct TListPagesRun;

// The files a run produced: written, or found holding what the run would
// have written. These are the run's own from then on. Page writers on any
// thread add to it.
class TProducedFiles {
 public:
  // madeFrom: the digest of what the file was made from, for a writer that
  // can tell by it alone that the file is up to date ("" for none).
  void Add(std::string path, std::string madeFrom = "") {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!madeFrom.empty()) madeFrom_[path] = std::move(madeFrom);
    paths_.push_back(std::move(path));
  }
  // The paths added so far, each once, in the order they came.
  std::vector<std::string> Paths() const;
  // The digest given with path; "" for none.
  std::string MadeFrom(const std::string& path) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> paths_;
  std::map<std::string, std::string> madeFrom_;
};

// What the record keeps of a file that a writer can tell up to date without
// making it: the digest of what it shows and the file's size and time when
// the run left it. A file a later run rewrote without saving its record (a
// run stopped half-way), or someone else changed, has another time, so its
// digest is not trusted. "" for no file.
std::string MadeFromStamp(const std::string& digest, const TFileStat& file);

// A list page's templates: the page and its line template.
struct TListTemplates {
  TStringList Page, Lines;
};

// What the list page writers work with. The lists are only read; the
// templates are loaded as the pages need them, each into a slot of its own.
struct TListPagesRun {
  TListPagesRun(const TSettings& settings, IDisk& disk, const IClock& clock, std::string credit, const TRunLists& lists,
                IRunObserver& observer, std::string& procName, int inputFileCount, TProducedFiles& produced)
      : Settings(settings),
        Disk(disk),
        Clock(clock),
        Credit(std::move(credit)),
        Lists(lists),
        Observer(observer),
        ProcName(procName),
        InputFileCount(inputFileCount),
        Produced(produced) {}

  const TSettings& Settings;
  IDisk& Disk;          // any thread may use it
  const IClock& Clock;
  std::string Credit;  // the converter as the credit line names it
  const TRunLists& Lists;
  IRunObserver& Observer;
  std::string& ProcName;  // the step, for the error handler
  int InputFileCount;     // a small site pauses on every sort page
  int Workers = 0;        // threads besides the run's own that may write pages
  TProducedFiles& Produced;  // every file the pages' writers made or found as they would make it
  // Whether an earlier run wrote the file (relative to the configs folder):
  // such a file is the run's to keep up to date, or to remove.
  std::function<bool(const std::string&)> WroteBefore;
  // What the file (a full path) was made from when an earlier run wrote it,
  // as its writer gave it to Produced; "" when not known.
  std::function<std::string(const std::string&)> MadeBefore;
  // The digest of the program, settings and templates the catalog is made
  // with: a title page made from the same rows with these comes out the same.
  std::string TitlePagesMadeWith;

  std::optional<TListTemplates> Sort;                     // sh_sort.txt, sh_sort_l.txt
  std::array<std::optional<TListTemplates>, 11> Summary;  // sh_svod6.txt .. sh_svod10.txt
  std::array<std::optional<TListTemplates>, 6> UserSummary;  // sh_Usvod1.txt .. sh_Usvod5.txt
  // The templates of the list page made last: a summary page whose template
  // file has gone since the start-up checks is made with them.
  const TListTemplates* Previous = nullptr;
  int ProgressMax = 0;
  int PagesWritten = 0;
  // The licences and their computers, for the catalog and the title pages;
  // null shows none.
  const TLicenseBook* Licenses = nullptr;
};

// A page of the configs folder, streamed to its file. A page that comes out
// as it was, but for the time on its credit line, is left alone (unless the
// run converts ALLFILES): no writing, and the file keeps its time. Pages are
// not synced one by one; the run syncs once before the state file is
// written back.
TAtomicFileWriter OpenListPage(const TListPagesRun& run, const std::string& name);
// Commits a page of OpenListPage; it counts as written unless it was left.
void CommitListPage(TListPagesRun& run, TAtomicFileWriter& page);

// A feature page's template and its line template (NAME_l.txt beside it),
// loaded as the step `step`; none, after the log line "WHAT skipped: no
// templates PATH", when either is missing.
std::optional<TListTemplates> LoadPageTemplates(TListPagesRun& run, const std::string& pageTemplate,
                                                const std::string& what, const char* step);
