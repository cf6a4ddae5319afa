#include "convert/ChangeDetection.h"

#include <cstdio>

#include "storage/kvFileUtils.h"
#include "storage/kvStrUtils.h"

namespace {
const char* const kFileDateSection = "FILE_DATE_TIME";
}  // namespace

void TInputScan::Add(const std::string& name, std::string date) {
  Names.push_back(name);
  Dates.emplace(name, std::move(date));
}

// Ordinary names stay as they are; unusual ones ("=", a leading ";", blanks
// at either end, control characters, "%" itself) still find their own line.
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

TkvIniFile& TStateFile::Document() {
  if (!document_) {
    CreateFileIfMissing(path_);
    document_ = std::make_unique<TkvIniFile>(path_, false);
  }
  return *document_;
}

bool TStateFile::AnyReportChanged(const TInputScan& scan) {
  if (allFiles_ || scan.Empty()) return true;
  TkvIniFile& doc = Document();
  for (const auto& [name, date] : scan.Dates) {
    if (doc.ReadString(kFileDateSection, StateFileKey(name), "") != date) return true;
  }
  return false;
}

bool TStateFile::Save() { return !document_ || document_->UpdateFile(); }

bool CheckFileDate(TStateFile& state, const TInputScan& scan, const std::string& name) {
  TkvIniFile& doc = state.Document();
  if (state.AllFiles()) return true;
  const auto found = scan.Dates.find(name);
  if (found == scan.Dates.end()) return true;
  const std::string current = CopyFrom(found->second, 1);
  const std::string key = StateFileKey(name);
  const bool changed = current != doc.ReadString(kFileDateSection, key, "");
  if (changed) doc.WriteString(kFileDateSection, key, current);
  return changed;
}
