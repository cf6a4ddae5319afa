// Report file names and state files as the fuzzer makes them. Any state file
// loads; every name comes back from its key, names that differ only in letter
// case keep keys of their own, page names never meet, and what a run records
// reads back the same after a save.
//
// The input is a state file's text, then a NUL, then report names, one per
// line.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "convert/ChangeDetection.h"
#include "page/PageBuilder.h"
#include "platform/MemoryDisk.h"
#include "storage/CaseFold.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::string> Names(std::string_view text) {
  std::set<std::string> seen;
  std::vector<std::string> names;
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    const std::string name(text.substr(from, end - from));
    // What a folder can hold: no "/", no NUL, not "." or "..".
    if (!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
        seen.insert(name).second)
      names.push_back(name);
    from = end + 1;
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  const std::string stateText(input.substr(0, cut));
  const std::vector<std::string> names = Names(cut == std::string_view::npos ? "" : input.substr(cut + 1));

  TMemoryDisk disk;
  disk.AddFolder("/site");
  disk.AddFile("/site/varno_w.files", stateText);
  TStateFile state(disk, "/site/varno_w.files");
  state.Load();

  std::set<std::string> foldedKeys, pages;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string key = StateFileKey(names[i]);
    Check(StateFileName(key) == names[i]);
    Check(foldedKeys.insert(Folded(key)).second);
    Check(pages.insert(ComputerPageBase(names[i])).second);
    state.Record(names[i], "01.01.2026 00:00:" + std::to_string(i));
  }
  state.Save();
  TStateFile again(disk, "/site/varno_w.files");
  again.Load();
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string* date = again.Date(names[i]);
    Check(date && *date == "01.01.2026 00:00:" + std::to_string(i));
  }
  return 0;
}
