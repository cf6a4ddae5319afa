// The index pages (sort1..sort5), the summary pages (svod6..svod10) and the
// user summary pages (usvod1..usvod5). All three phases fill a page template
// line by line; the line holding "{<SortData>}" is replaced by the grouped
// computer list rendered from the line template.
#include "convert/SortPages.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "convert/RunState.h"
#include "platform/Platform.h"
#include "storage/Errors.h"
#include "storage/StringList.h"
#include "storage/kvFileUtils.h"
#include "storage/kvStrUtils.h"
#include "template/Primitives.h"
#include "widgets/kvProgress.h"

namespace {

const char* const kSortData = "{<SortData>}";
// Below this many input files every sort page pauses briefly, so the bar
// can be seen moving on a small site.
constexpr int kPauseFileLimit = 300;
constexpr int kPauseMs = 300;
constexpr int kPhaseSteps = 12;

const char* const SortCaptions[6] = {"", "Computer Name", "User Login", "Logon date", "IP-address", "MAC-address"};
const char* const SortImages[6] = {"", "m_computer", "m_user", "m_date", "m_ip", "m_mac"};

bool HasTag(const std::string& line, const char* tag) { return line.find(tag) != std::string::npos; }

// Loads a template file into one of the run's template slots; the slot keeps
// its previous content when the file cannot be read.
void LoadTemplate(std::optional<TStringList>& slot, const std::string& path) {
  TStringList lines;
  lines.LoadFromFile(path);
  slot = std::move(lines);
}

// The page and line templates of a summary page: loaded only when the page
// template exists, otherwise those of the previous page stay in use.
void LoadSummaryTemplates(TRunState& run, const std::string& pageTemplate) {
  if (!FileExists(pageTemplate)) return;
  TStringList page, lines;
  page.LoadFromFile(pageTemplate);
  lines.LoadFromFile(ChangeFileExt(pageTemplate, "_l.txt"));
  run.EndTemplate = std::move(page);
  run.SubListTemplate = std::move(lines);
}

// A page can only be built from templates that were loaded at some point.
const TStringList& RequireTemplate(const std::optional<TStringList>& slot, const std::string& path) {
  if (!slot) throw EFOpenError(path);
  return *slot;
}

void ReverseLines(TStringList& list) {
  std::vector<std::string> lines = list.Lines();
  std::reverse(lines.begin(), lines.end());
  list = TStringList(std::move(lines));
}

// Case-folded text: two texts compare equal under CompareText exactly when
// their folded forms are equal bytes.
std::string Folded(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
  return r;
}

void StartPhase(TRunState& run, TColor background, TColor bar) {
  TkvProgress& p = run.Progress;
  p.SetText("Sort ..");
  p.SetColor(background);
  p.SetProgressColor(bar);
  p.SetMax(kPhaseSteps);
  p.SetPosition(0);
  run.Platform.ProcessMessages();
}

void ShowStep(TRunState& run, const std::string& text, int position) {
  run.Progress.SetText(text);
  run.Progress.SetPosition(position);
  run.Platform.ProcessMessages();
}

// ---- Sort pages ------------------------------------------------------------

// One sort page in the making. A computer alone under its group text ends up
// as the single-entry line; two or more form a numbered group with header and
// footer. Which of the two a computer becomes is known only when the next
// entry arrives, so both forms are prepared and one is dropped.
class TSortPageWriter {
 public:
  TSortPageWriter(TRunState& run, const TStringList& lineTemplate)
      : run_(run), lines_(lineTemplate) {}

  void DataLine(const std::string& templateLine, const TStringList& list) {
    if (singleLine_.empty()) singleLine_ = Replace(templateLine, kSortData, " ");
    for (const std::string& entry : list) WriteEntry(entry);
    if (inGroup_) {
      FlushGroup();
      run_.OutHTML.Add(lines_.Strings(4));
    } else {
      FlushPending();
    }
  }

 private:
  struct TEntry {
    std::string group, second, hint, file;
  };

  std::string Fill(const std::string& line, const TEntry& e) const {
    std::string x = Replace(line, "{<FileName>}", e.file);
    x = Replace(x, "{<sortHint>}", e.hint);
    x = Replace(x, "{<SortText>}", e.group);
    return Replace(x, "{<SubSortText>}", e.second);
  }

  void WriteEntry(const std::string& line) {
    const std::string record = line + "|";
    const TEntry e{PosN(record, 2), PosN(record, 3), PosN(record, 4), PosN(record, 5)};
    if (e.group == previousGroup_) {
      FlushGroup();
      inGroup_ = true;
      run_.BlockLines.Add(Fill(lines_.Strings(3), e));
    } else {
      if (inGroup_) {
        if (!run_.BlockLines.Empty()) run_.BlockLines.Add(lines_.Strings(4));
        FlushGroup();
        ++run_.SNumber;
        inGroup_ = false;
      } else {
        FlushPending();
      }
      pending_ = Fill(singleLine_, e);
      for (int i = 0; i <= 2; ++i) {
        const std::string header = Replace(lines_.Strings(i), "{<sNumber>}", std::to_string(run_.SNumber));
        run_.BlockLines.Add(Replace(header, "{<SortText>}", e.group));
      }
      run_.BlockLines.Add(Fill(lines_.Strings(3), e));
    }
    previousGroup_ = e.group;
  }

  void FlushGroup() {
    run_.OutHTML.AddStrings(run_.BlockLines);
    run_.BlockLines.Clear();
    pending_.clear();
  }

  void FlushPending() {
    if (!pending_.empty()) run_.OutHTML.Add(pending_);
    run_.BlockLines.Clear();
    pending_.clear();
  }

  TRunState& run_;
  const TStringList& lines_;
  std::string previousGroup_;
  std::string singleLine_;
  std::string pending_;
  bool inGroup_ = false;
};

void SortPage(TRunState& run, int n) {
  TStringList& list = run.SortLists[n];
  run.ProcName = "Sort_" + std::to_string(n);
  run.Write2Log("Sort [" + std::to_string(n) + "], " + std::to_string(list.Count()) + " lines");
  ShowStep(run, "Sort [" + std::to_string(n) + "]", n + 1);
  if (run.InputFiles.Count() < kPauseFileLimit) {
    run.Platform.Pause(kPauseMs);
    run.Platform.ProcessMessages();
  }
  list.Sort();
  // Page 3 shows the latest record date first (its key begins year.month.day).
  if (n == 3) ReverseLines(list);

  run.BlockLines.Clear();
  run.OutHTML.Clear();
  TSortPageWriter writer(run, *run.SubListTemplate);
  for (const std::string& t : *run.EndTemplate) {
    if (HasTag(t, kSortData)) {
      writer.DataLine(t, list);
    } else if (HasTag(t, "{<Sort")) {
      run.OutHTML.Add(Replace(Replace(t, "{<SortName>}", SortCaptions[n]), "{<SortImg>}", SortImages[n]));
    } else {
      run.OutHTML.Add(t);
    }
  }
  OutHTML_SaveToFile(run, run.Settings.ConfigsDir + "/sort" + std::to_string(n) + ".htm");
}

// ---- Summary pages ---------------------------------------------------------

// Renders the groups of one summary page into run.BlockLines from the lines
// gathered in run.WorkList.
class TSummaryWriter {
 public:
  TSummaryWriter(TRunState& run, const TStringList& lineTemplate) : run_(run), lines_(lineTemplate) {}

  long long PageSum() const { return pageSum_; }
  const std::string& PreviousGroup() const { return previousGroup_; }

  void BeginData() {
    run_.WorkList.SetSorted(false);
    run_.WorkList.Clear();
    run_.BlockLines.Clear();
    run_.SNumber = 1;
  }

  // Closes the open group when the group text changes.
  void NextGroup(const std::string& key) {
    if (key != previousGroup_ && !previousGroup_.empty()) EmitGroup();
  }
  void SetGroup(const std::string& key) { previousGroup_ = key; }

  void EndData() {
    if (!run_.WorkList.Empty()) EmitGroup();
    run_.OutHTML.AddStrings(run_.BlockLines);
    run_.BlockLines.Clear();
  }

 private:
  void EmitGroup() {
    const std::string count = std::to_string(run_.WorkList.Count());
    for (int i = 0; i <= 3; ++i) {
      std::string x = Replace(lines_.Strings(i), "{<F2>}", previousGroup_);
      x = Replace(x, "{<sNumber>}", std::to_string(run_.SNumber));
      run_.BlockLines.Add(Replace(x, "{<aCount>}", count));
    }
    run_.WorkList.Sort();
    run_.Platform.ProcessMessages();
    const std::string& rowTemplate = lines_.Strings(4);
    const std::string rowAttrs[2] = {" bgcolor=#" + run_.Settings.Matraz1, " bgcolor=#" + run_.Settings.Matraz2};
    int j = 0;
    for (const std::string& w : run_.WorkList) {
      // Tags are filled in field order, so a field whose text holds a later
      // tag gets that tag filled too, as when each field is read on its own.
      PosFields(w, kFieldCount, fields_);
      std::string x = rowTemplate;
      for (int m = 0; m < kFieldCount; ++m) {
        if (!fields_[m].empty()) ReplaceIn(x, FieldTags()[m], fields_[m]);
      }
      ReplaceIn(x, "{<LineAttr>}", rowAttrs[j % 2]);
      run_.BlockLines.Add(std::move(x));
      ++j;
    }
    run_.BlockLines.Add(Replace(lines_.Strings(5), "{<aCount>}", count));
    run_.BlockLines.Add("");
    pageSum_ += run_.WorkList.Count();
    run_.WorkList.Clear();
    ++run_.SNumber;
  }

  static constexpr int kFieldCount = 12;
  // "{<F1>}" .. "{<F12>}".
  static const std::vector<std::string>& FieldTags() {
    static const std::vector<std::string> tags = [] {
      std::vector<std::string> t;
      for (int m = 1; m <= kFieldCount; ++m) t.push_back("{<F" + std::to_string(m) + ">}");
      return t;
    }();
    return tags;
  }

  TRunState& run_;
  const TStringList& lines_;
  std::string previousGroup_;
  long long pageSum_ = 0;
  std::vector<std::string_view> fields_;
};

// The owners of each software title, grouped by the title with letter case
// folded, each group in SoftOwners order. Owners are taken out as page 7
// lists them, so each owner line is written once.
using TOwnerGroups = std::unordered_map<std::string, std::vector<int>>;

TOwnerGroups GroupSoftOwners(const TRunState& run) {
  TOwnerGroups groups;
  const size_t count = std::min(run.SoftOwnerTitles.size(), static_cast<size_t>(run.SoftOwners.Count()));
  for (size_t i = 0; i < count; ++i) groups[Folded(run.SoftOwnerTitles[i])].push_back(static_cast<int>(i));
  return groups;
}

void AddSoftOwners(TRunState& run, TOwnerGroups& groups, const std::string& title) {
  const auto found = groups.find(Folded(title));
  if (found == groups.end()) return;
  for (int i : found->second) {
    const std::string& owner = run.SoftOwners[i];
    run.WorkList.Add(PosN(owner, 2) + "|" + title + "|" + PosN(owner, 3) + "|" + PosN(owner, 4) + "|" +
                     PosN(owner, 5) + "|" + PosN(owner, 6) + "|" + "||||");
  }
  groups.erase(found);
}

void SummaryPage(TRunState& run, int n) {
  TStringList& list = run.SvodLists[n];
  run.ProcName = "Svod_" + std::to_string(n);
  run.Write2Log("Svod [" + std::to_string(n) + "], " + std::to_string(list.Count()) + " lines");
  ShowStep(run, "Sort [" + std::to_string(n) + "]", n + 1);
  run.Platform.Pause(kPauseMs);
  run.Platform.ProcessMessages();
  list.Sort();
  // Page 6 shows the newest record date first (its lines begin year.month.day).
  if (n == 6) ReverseLines(list);

  run.OutHTML.Clear();
  const std::string& pageTemplate = run.Settings.TplSvod[n];
  LoadSummaryTemplates(run, pageTemplate);
  const TStringList& page = RequireTemplate(run.EndTemplate, pageTemplate);
  const TStringList& lineTemplate = RequireTemplate(run.SubListTemplate, pageTemplate);

  TOwnerGroups owners;
  if (n == 7) owners = GroupSoftOwners(run);
  TSummaryWriter writer(run, lineTemplate);
  for (const std::string& t : page) {
    if (HasTag(t, kSortData)) {
      writer.BeginData();
      for (const std::string& e : list) {
        const std::string key = (n == 7) ? e : PosN(e, 3);
        writer.NextGroup(key);
        if (n == 7) {
          AddSoftOwners(run, owners, key);
        } else {
          // The group line is the record without its sort key.
          const size_t bar = e.find('|');
          run.WorkList.Add(e.substr(bar == std::string::npos ? 0 : bar + 1, kRestLimit));
        }
        writer.SetGroup(key);
      }
      writer.EndData();
    } else if (writer.PageSum() > 0) {
      run.OutHTML.Add(TkvSign(Replace(t, "{<aSum>}", std::to_string(writer.PageSum()))));
    } else {
      run.OutHTML.Add(t);
    }
  }
  // Page 7 uses up the owner lines.
  if (n == 7) {
    run.SoftOwners.Clear();
    run.SoftOwnerTitles.clear();
  }
  OutHTML_SaveToFile(run, run.Settings.ConfigsDir + "/svod" + std::to_string(n) + ".htm");
}

// ---- User summary pages ----------------------------------------------------

// The computer lines of user sort k for each item, keyed by the item with
// letter case folded; each computer line at most once per item, in list order.
using TItemComputers = std::unordered_map<std::string, std::vector<int>>;

TItemComputers GroupItemComputers(const TRunState& run, int k) {
  TItemComputers groups;
  const auto& items = run.USvodComputerItems[k];
  const size_t count = std::min(items.size(), static_cast<size_t>(run.USvodComputers[k].Count()));
  for (size_t x = 0; x < count; ++x) {
    for (const std::string& item : items[x]) {
      std::vector<int>& computers = groups[Folded(item)];
      if (computers.empty() || computers.back() != static_cast<int>(x)) computers.push_back(static_cast<int>(x));
    }
  }
  return groups;
}

// The computer line with the item put in as its second field.
std::string WithItem(const std::string& computer, const std::string& item) {
  const size_t bar = computer.find('|');
  if (bar == std::string::npos) return item + "|" + computer.substr(0, kRestLimit);
  return computer.substr(0, bar + 1) + item + "|" + computer.substr(bar + 1, kRestLimit);
}

void UserSummaryPage(TRunState& run, int k) {
  const TStringList& items = run.USvodItems[k];
  run.OutHTML.Clear();
  const std::string& pageTemplate = run.Settings.TplUSvod[k];
  LoadSummaryTemplates(run, pageTemplate);
  const TStringList& page = RequireTemplate(run.EndTemplate, pageTemplate);
  const TStringList& lineTemplate = RequireTemplate(run.SubListTemplate, pageTemplate);

  const TItemComputers computers = GroupItemComputers(run, k);
  TSummaryWriter writer(run, lineTemplate);
  for (const std::string& t : page) {
    if (HasTag(t, kSortData)) {
      writer.BeginData();
      for (const std::string& item : items) {
        writer.NextGroup(item);
        const auto found = computers.find(Folded(item));
        if (found != computers.end()) {
          for (int x : found->second) run.WorkList.Add(WithItem(run.USvodComputers[k][x], item));
        }
        writer.SetGroup(item);
      }
      writer.EndData();
    } else if (writer.PageSum() > 0) {
      // Here the sum is the number of distinct items.
      run.OutHTML.Add(TkvSign(Replace(t, "{<aSum>}", std::to_string(items.Count()))));
    } else {
      run.OutHTML.Add(t);
    }
  }
  OutHTML_SaveToFile(run, run.Settings.ConfigsDir + "/usvod" + std::to_string(k) + ".htm");
}

}  // namespace

void SortPages(TRunState& run) {
  run.SNumber = 1000;  // group numbers run on over all five pages
  LoadTemplate(run.EndTemplate, run.Settings.TplSort);
  LoadTemplate(run.SubListTemplate, run.Settings.TplSortLine);
  StartPhase(run, run.Progress.ProgressColor(), clSortYellow);
  for (int n = 1; n <= 5; ++n) {
    if (!run.SortLists[n].Empty()) SortPage(run, n);
  }
}

void SummaryPages(TRunState& run) {
  for (int n = 6; n <= 10; ++n) {
    if (!run.SvodLists[n].Empty()) SummaryPage(run, n);
  }
}

void UserSummaryPages(TRunState& run) {
  StartPhase(run, clSortYellow, clBlue);
  for (int k = 1; k <= 5; ++k) {
    run.USvodItems[k].SetSorted(true);
    run.Progress.SetPosition(k);
    run.Platform.ProcessMessages();
  }
  for (int k = 1; k <= 5; ++k) {
    run.ProcName = "UserSvod_" + std::to_string(k);
    run.Write2Log("UserSvod [" + std::to_string(k) + "], " + std::to_string(run.USvodItems[k].Count()) + " lines");
    run.Progress.SetText("User svod #" + std::to_string(k));
    if (!run.Settings.UserSortLists[k]) {
      run.Platform.Pause(kPauseMs);
    } else {
      UserSummaryPage(run, k);
    }
    run.Progress.SetPosition(k + 5);
    run.Platform.ProcessMessages();
  }
}
