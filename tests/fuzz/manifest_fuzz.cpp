// The run's record as the fuzzer makes it. Any text loads (as a record or as
// none); what it claims never leads out of the configs folder; and what it
// holds reads back the same after a save.
//
// The input is the record's text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "convert/RunRecord.h"
#include "platform/MemoryDisk.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A name the record may hold: inside the configs folder, no part of it
// hidden (a temporary file) or a way up.
bool Inside(const std::string& name) {
  if (name.empty() || name.find('\\') != std::string::npos) return false;
  size_t from = 0;
  for (;;) {
    const size_t slash = name.find('/', from);
    const std::string part = name.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    if (part.empty() || part[0] == '.') return false;
    if (slash == std::string::npos) return true;
    from = slash + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TMemoryDisk disk;
  disk.AddFolder("/site");
  disk.AddFile("/site/varno_w.manifest", text);
  TRunRecord record(disk, "/site/varno_w.manifest");
  record.Load();
  if (!record.Existed()) return 0;
  for (const auto& [report, page] : record.Pages()) Check(Inside(page.File));
  for (const auto& [name, group] : record.Groups())
    for (const std::string& file : group.Files) Check(Inside(file));

  Check(record.Save());
  TRunRecord again(disk, "/site/varno_w.manifest");
  again.Load();
  Check(again.Existed());
  Check(again.ConfigsDir() == record.ConfigsDir());
  Check(again.Pages().size() == record.Pages().size());
  for (const auto& [report, page] : record.Pages()) {
    const TRunRecord::TPage* read = again.PageOf(report);
    Check(read && read->File == page.File && read->Digest == page.Digest && read->Expires == page.Expires);
  }
  Check(again.Groups().size() == record.Groups().size());
  for (const auto& [name, group] : record.Groups()) {
    const TRunRecord::TGroup* read = again.GroupOf(name);
    Check(read && read->Inputs == group.Inputs && read->Files == group.Files);
  }
  return 0;
}
