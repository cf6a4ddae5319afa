#include "convert/Conversion.h"

#include <cstdio>
#include <memory>
#include <string>

#include "convert/PagePipeline.h"
#include "convert/RunState.h"
#include "convert/SortPages.h"
#include "page/PageBuilder.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "storage/Errors.h"
#include "storage/kvFileUtils.h"
#include "storage/kvStrUtils.h"
#include "template/MacLookup.h"
#include "template/Motherboard.h"
#include "template/Smart.h"
#include "widgets/kvProgress.h"

namespace {

const char* const kFileDateSection = "FILE_DATE_TIME";

bool AnyReportChanged(TRunState& run);

void ClearRunLists(TRunState& run) {
  for (auto& l : run.SortLists) l.Clear();
  for (auto& l : run.SvodLists) l.Clear();
  for (int k = 0; k <= 5; ++k) {
    run.USvodItems[k].Clear();
    run.USvodItemKeys[k].clear();
    run.USvodComputers[k].Clear();
    run.USvodTags[k].Clear();
    run.USvodComputerItems[k].clear();
  }
  run.SoftOwners.Clear();
  run.SoftTitleKeys.clear();
  run.InputFiles.Clear();
  run.InputFileDates.Clear();
  run.InputFileDateIndex.clear();
  run.UserSortLines.Clear();
}

void CreateRunLists(TRunState& run) {
  ClearRunLists(run);
  run.SvodLists[7].SetSorted(false);
  for (auto& items : run.USvodItems) items.SetSorted(false);
}

// Software titles and user sort items are held once each (the page builder
// drops repeats as it meets them) and end the pass sorted, so that inserting
// thousands of distinct titles costs one sort instead of a shift per title.
void SortDistinctLists(TRunState& run) {
  run.SvodLists[7].SetSorted(true);
  run.SvodLists[7].SetDuplicates(TDuplicates::dupIgnore);
  for (auto& items : run.USvodItems) {
    items.SetSorted(true);
    items.SetDuplicates(TDuplicates::dupIgnore);
  }
}

void ScanInputFiles(TRunState& run) {
  for (const TDirEntry& e : ListFiles(run.Settings.InputDir)) {
    const std::string date = FileTimeText(e.mtimeSec, e.mtimeNsec);
    run.InputFiles.Add(e.name);
    run.InputFileDates.Add(e.name + " " + date);
    run.InputFileDateIndex.emplace(e.name, date);
  }
}

void StartFilePassProgress(TRunState& run) {
  TkvProgress& bar = run.Progress;
  bar.SetText("");
  bar.SetPosition(0);
  bar.SetMax(run.InputFiles.Count());
  bar.SetProgressColor(clBlue);
  bar.SetColor(clWhite);
  bar.SetVisible(true);
  run.Platform.ProcessMessages();
}

void ScanPictures(TRunState& run) {
  run.ImageNames.Clear();
  for (const TDirEntry& e : ListFiles(run.Settings.ImagesDir, ".gif")) run.ImageNames.Add(LowerCaseAscii(e.name));
  run.ImageNames.Sort();
}

void LoadMacVendors(TRunState& run) {
  run.MacVendors.Clear();
  if (FileExists(run.Settings.RefMAClist)) run.MacVendors.LoadFromFile(run.Settings.RefMAClist);
}

void CollectUserSortFirstChars(TRunState& run) {
  run.UserSortFirstChars.clear();
  for (int k = 1; k <= 5; ++k) {
    const auto& patterns = run.Settings.UserSortLists[k];
    if (!patterns) continue;
    for (const auto& p : *patterns)
      if (!p.empty()) run.UserSortFirstChars += p[0];
  }
}

// Opens one report and hands it to the page builder when its MAC address is
// acceptable. A report that cannot be opened or read is logged and skipped.
void ConvertFile(TRunState& run, const std::string& name) {
  CheckFileDate(run, name);
  std::unique_ptr<TkvIniFile> report;
  std::string mac = "?";
  try {
    report = std::make_unique<TkvIniFile>(run.Settings.InputDir + "/" + name, true);
    mac = report->ReadString("Info", "MAC_Addr", "?");
  } catch (const EVarnoError&) {
    run.Write2Log("Error open\\read file !");
    report.reset();
  }
  if (report && AcceptMAC(mac)) ProcessFlie(run, name, std::move(report));
}

// Every computer page is written before the list pages begin.
void FinishPages(TRunState& run) {
  if (!run.Pages) return;
  run.Pages->Finish();
  run.Pages.reset();
}

void BuildIndexPages(TRunState& run) {
  if (!run.AnyFileChanged) {
    run.Write2Log("Files not changed.");
    return;
  }
  if (!run.SortLists[1].Empty()) {
    SortPages(run);
    SummaryPages(run);
  }
  UserSummaryPages(run);
}

void FinishProgress(TRunState& run) {
  run.Progress.SetPosition(run.Progress.Max());
  run.Progress.SetText("Finish !");
  run.Platform.ProcessMessages();
}

void ReleaseRun(TRunState& run) {
  ClearRunLists(run);
  run.ImageNames.Clear();
  run.SectionNames.Clear();
  run.MacVendors.Clear();
  run.OutHTML.Clear();
  run.StartTemplate.reset();
  run.ListTemplate.reset();
  run.SubListTemplate.reset();
  run.EndTemplate.reset();
  run.WorkList.Clear();
  run.BlockLines.Clear();
  run.WorkList2.Clear();
  run.UserSortFirstChars.clear();
  run.Settings.IpSubnets.reset();
  for (auto& l : run.Settings.UserSortLists) l.reset();
  run.Board.reset();
  run.Smart.reset();
  // The pages must be on disk before the state file says they are done.
  if (run.AnyFileChanged) SyncAllFiles();
  run.FilesIni.reset();
}

void RunConversion(TRunState& run) {
  run.ProcName = "StartProcess";
  run.Write2Log("Start Process..");
  CreateRunLists(run);
  ScanInputFiles(run);
  StartFilePassProgress(run);
  ScanPictures(run);
  LoadMacVendors(run);
  run.OutHTML.Clear();
  CollectUserSortFirstChars(run);
  run.Write2Log("In input dir \"" + run.Settings.InputDir + "\" found " + std::to_string(run.InputFiles.Count()) +
                " config files");
  run.ListsWanted = AnyReportChanged(run);
  run.PageWorkers = TPagePipeline::WorkerCount();
  for (const auto& name : run.InputFiles) ConvertFile(run, name);
  FinishPages(run);
  SortDistinctLists(run);
  BuildIndexPages(run);
  FinishProgress(run);
  ReleaseRun(run);
}

// The state file's key for a report file: its name, except that the few
// characters an INI line cannot carry in a key ("=", a leading ";", blanks or
// control characters, and "%" itself) are written as "%" and two hex digits.
// Ordinary names stay as they are; unusual ones still find their own line.
std::string StateFileKey(const std::string& name) {
  std::string key;
  key.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool atEdge = i == 0 || i + 1 == name.size();
    const bool encode = c == '%' || c == '=' || c < 0x20 || (c == ' ' && atEdge) || (c == ';' && i == 0);
    if (!encode) {
      key += static_cast<char>(c);
      continue;
    }
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    key += hex;
  }
  return key;
}

// The state file, held by this run until its end. A missing one is created
// empty first, so that even the first run holds it from its first check on:
// a second run started meanwhile fails on it before writing any page.
std::unique_ptr<TkvIniFile> OpenStateFile(const std::string& path) {
  CreateFileIfMissing(path);
  return std::make_unique<TkvIniFile>(path, false);
}

// Whether the state file misses the current date of any report. When it
// holds them all, no page can be written in this run and the run-wide lists
// would be dropped unused, so the pass only opens and screens each report.
bool AnyReportChanged(TRunState& run) {
  if (run.Settings.AllFiles || run.InputFiles.Empty()) return true;
  if (!run.FilesIni) run.FilesIni = OpenStateFile(run.StateFilePath);
  for (const auto& [name, date] : run.InputFileDateIndex) {
    if (run.FilesIni->ReadString(kFileDateSection, StateFileKey(name), "") != date) return true;
  }
  return false;
}

}  // namespace

// The caller fills run.SectionNames (the settings' SECTION list) before the
// run; the run uses that list as it is and releases it at the end. A failure
// that leaves the run keeps the state file as it was, so that the next run
// converts the same files again.
void StartProcess(TRunState& run) {
  try {
    RunConversion(run);
  } catch (...) {
    run.Pages.reset();
    if (run.FilesIni) run.FilesIni->DiscardChanges();
    throw;
  }
}

bool CheckFileDate(TRunState& run, const std::string& name) {
  if (!run.FilesIni) run.FilesIni = OpenStateFile(run.StateFilePath);
  run.FileChanged = true;
  if (run.Settings.AllFiles) return true;
  const auto found = run.InputFileDateIndex.find(name);
  if (found == run.InputFileDateIndex.end()) return true;
  const std::string current = CopyFrom(found->second, 1);
  const std::string key = StateFileKey(name);
  const std::string stored = run.FilesIni->ReadString(kFileDateSection, key, "");
  run.FileChanged = current != stored;
  if (run.FileChanged) run.FilesIni->WriteString(kFileDateSection, key, current);
  return run.FileChanged;
}
