#include "convert/RunState.h"

#include "app/RunLog.h"
#include "convert/PagePipeline.h"
#include "template/Motherboard.h"
#include "template/Smart.h"

TRunState::TRunState(TSettings& settings, TRunLog& log, std::string& procName, IPlatform& platform,
                     TkvProgress& progress)
    : Settings(settings), Log(log), ProcName(procName), Platform(platform), Progress(progress) {}

TRunState::~TRunState() = default;

int TSoftOwners::FindTitle(const std::string& raw) const {
  const auto found = titleByRaw_.find(raw);
  return found == titleByRaw_.end() ? -1 : found->second;
}

int TSoftOwners::AddTitle(const std::string& raw, TSoftTitle title) {
  const auto [at, added] = titleByRaw_.emplace(raw, static_cast<int>(titles_.size()));
  if (added) titles_.push_back(std::move(title));
  return at->second;
}

int TSoftOwners::AddComputer(std::string record) {
  computers_.push_back(std::move(record));
  return static_cast<int>(computers_.size()) - 1;
}

void TSoftOwners::Add(int title, int computer) { owners_.push_back({title, computer}); }

std::string TSoftOwners::Line(size_t i) const {
  const TOwner& o = owners_[i];
  return titles_[o.title].Tag + "|" + computers_[o.computer];
}

void TSoftOwners::Clear() {
  // Swapping with empty containers gives the memory back; clear() keeps it.
  std::vector<TOwner>().swap(owners_);
  std::vector<TSoftTitle>().swap(titles_);
  std::vector<std::string>().swap(computers_);
  std::unordered_map<std::string, int>().swap(titleByRaw_);
}

void TRunState::Write2Log(const std::string& text) {
  if (Settings.TestMode > 0) Log.Write2Log(text);
}

// Pages are not synced one by one; the run syncs once before the state file
// is written back.
void OutHTML_SaveToFile(TRunState& run, const std::string& path) { run.OutHTML.SaveToFile(path, false); }
