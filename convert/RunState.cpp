/*
 * Defines the run state's services and the software-owner table of page 7. TSoftOwners holds each
 * title and each computer record once and a pair as two small ids. A raw title text finds its id
 * through open addressing over a flat array with linear probing. The array's size is a power of
 * two, starting at 64 and doubling, and it is kept at most half full.
 */
#include "convert/RunState.h"

#include "app/RunLog.h"
#include "convert/PagePipeline.h"
#include "template/Motherboard.h"
#include "template/Smart.h"

TRunState::TRunState(TSettings& settings, TRunLog& log, std::string& procName, IPlatform& platform,
                     TkvProgress& progress)
    : Settings(settings), Log(log), ProcName(procName), Platform(platform), Progress(progress) {}

// Defaulted here rather than in the header because these includes make TBoardLookup, TSmartState
// and TPagePipeline complete types, which the unique_ptr members need when they are destroyed.
TRunState::~TRunState() = default;

size_t TSoftOwners::TitleSlot(const std::string& raw, size_t hash) const {
  const size_t mask = titleSlots_.size() - 1;
  // The probe always ends: AddTitle keeps at most half the slots used, so an empty slot (id < 0)
  // always lies ahead. The mask wraps the index because the size is a power of two.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const TTitleSlot& slot = titleSlots_[i];
    // The stored hash is compared first, so the full string is compared only on a hash match.
    if (slot.id < 0 || (slot.hash == hash && rawTitles_[static_cast<size_t>(slot.id)] == raw)) return i;
  }
}

void TSoftOwners::GrowTitleSlots() {
  // Each old entry is placed again by its stored hash, so no title text is hashed a second time.
  std::vector<TTitleSlot> old(titleSlots_.empty() ? 64 : titleSlots_.size() * 2);
  old.swap(titleSlots_);
  const size_t mask = titleSlots_.size() - 1;
  for (const TTitleSlot& s : old) {
    if (s.id < 0) continue;
    size_t i = s.hash & mask;
    while (titleSlots_[i].id >= 0) i = (i + 1) & mask;
    titleSlots_[i] = s;
  }
}

int TSoftOwners::FindTitle(const std::string& raw) const {
  // Before the first AddTitle there is no array at all, so nothing can be found.
  if (titleSlots_.empty()) return -1;
  return titleSlots_[TitleSlot(raw, std::hash<std::string>{}(raw))].id;
}

int TSoftOwners::AddTitle(const std::string& raw, TSoftTitle title) {
  // Grows before adding whenever one more title would fill more than half the slots. For example,
  // 32 titles in 64 slots gives (32+1)*2 = 66 > 64, so the array grows to 128. This check also
  // runs for a raw text that is already known.
  if ((rawTitles_.size() + 1) * 2 > titleSlots_.size()) GrowTitleSlots();
  const size_t hash = std::hash<std::string>{}(raw);
  TTitleSlot& slot = titleSlots_[TitleSlot(raw, hash)];
  if (slot.id >= 0) return slot.id;
  // The new id is the index that the next push_back gives in both titles_ and rawTitles_, which
  // grow together.
  slot = {hash, static_cast<int>(titles_.size())};
  rawTitles_.push_back(raw);
  titles_.push_back(std::move(title));
  return slot.id;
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
  std::vector<std::string>().swap(rawTitles_);
  std::vector<TTitleSlot>().swap(titleSlots_);
}

void TRunState::Write2Log(const std::string& text) {
  if (Settings.TestMode > 0) Log.Write2Log(text);
}

// Pages are not synced one by one; the run syncs once before the state file
// is written back.
void OutHTML_SaveToFile(TRunState& run, const std::string& path) { run.OutHTML.SaveToFile(path, false); }
