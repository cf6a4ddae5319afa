/*
 * Keeps the run's record: the page each report was last made into and from which digest, the
 * reports skipped or cut and why, and each output group's input digests and files. Load reads the
 * file at path_ and leaves an empty record with a reason in why_ when it is missing, unreadable or
 * fails Parse. Save writes every entry back under a fixed header, one tab-separated line each with
 * its fields escaped. pageFiles_ and groupFiles_ mirror the file names held in pages_ and groups_
 * so that Wrote answers without a scan; Parse, SetPage, ForgetPage and SetGroup keep them in step.
 */
#include "convert/RunRecord.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "storage/kvFileUtils.h"

namespace {

// The first line of every record; Parse refuses a text whose first line differs.
constexpr std::string_view kHeader = "varno_w manifest 1";

// Tabs, line ends and every other control byte, and "%" itself, are written
// as "%" and two hex digits, so that a field of any bytes stays one field.
std::string Escaped(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  size_t plain = 0;  // the start of the bytes not yet taken over as they are
  for (size_t i = 0; i < field.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(field[i]);
    // Bytes from 0x20 up, apart from "%" and DEL, are copied later in whole runs starting at
    // plain; for example "a\tb%" becomes "a%09b%25".
    if (b >= 0x20 && b != '%' && b != 0x7F) continue;
    out.append(field.substr(plain, i - plain));
    char hex[4];
    // hex holds "%", two uppercase digits and the terminator.
    std::snprintf(hex, sizeof hex, "%%%02X", b);
    out += hex;
    plain = i + 1;
  }
  out.append(field.substr(plain));
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescaped(std::string_view field, std::string& out) {
  // Most fields hold nothing escaped: their bytes up to the first "%" are
  // taken whole.
  const size_t first = std::min(field.find('%'), field.size());
  out.assign(field.substr(0, first));
  for (size_t i = first; i < field.size(); ++i) {
    if (field[i] != '%') {
      out += field[i];
      continue;
    }
    // A "%" needs two bytes after it, so "ab%4" fails here rather than reading past the end.
    if (i + 2 >= field.size()) return false;
    const int high = HexValue(field[i + 1]), low = HexValue(field[i + 2]);
    if (high < 0 || low < 0) return false;
    // For example "%25" gives 2 * 16 + 5 = 37, which is "%".
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

// There is always at least one field: an empty line gives one empty field, and "a\t" gives "a" and
// "". The fields view line's bytes, so they are valid only while that text lives.
void SplitTabs(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  size_t from = 0;
  for (;;) {
    const size_t tab = line.find('\t', from);
    fields.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
    if (tab == std::string_view::npos) return;
    from = tab + 1;
  }
}

bool ParseNumber(std::string_view text, int64_t& n) {
  // At most 18 digits keeps n below 10^18, inside int64_t; no sign or space is accepted.
  if (text.empty() || text.size() > 18) return false;
  n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return true;
}

// A relative name the record may hold: names separated by "/", none empty,
// "." or "..", and none that is hidden (a temporary of an atomic write).
bool SafeRelativeName(std::string_view name) {
  if (name.empty() || name.size() > 4096) return false;
  size_t from = 0;
  for (;;) {
    const size_t slash = name.find('/', from);
    const std::string_view part = name.substr(from, slash == std::string_view::npos ? name.npos : slash - from);
    // So "a//b", "./a", "pages/.tmp" and any name holding a backslash are refused.
    if (part.empty() || part == "." || part == ".." || part[0] == '.' || part.find('\\') != part.npos) return false;
    if (slash == std::string_view::npos) return true;
    from = slash + 1;
  }
}

}  // namespace

void TRunRecord::Clear() {
  configsDir_.clear();
  pages_.clear();
  skips_.clear();
  cuts_.clear();
  groups_.clear();
  pageFiles_.clear();
  groupFiles_.clear();
}

void TRunRecord::Load() {
  // existed_ starts false and why_ holds a reason, so each early return leaves an empty record
  // that says why.
  Clear();
  existed_ = false;
  why_ = "no record of an earlier run";
  const TFileStat stat = disk_.Stat(path_);
  if (stat.kind == TFileKind::Missing) return;
  std::string text;
  if (!ReadWholeFile(disk_, path_, text)) {
    why_ = "the record of the earlier runs cannot be read (" + FailureCause(disk_, path_) + ")";
    return;
  }
  if (!Parse(text)) {
    // Parse may have filled part of the record before it failed, so it is emptied again.
    Clear();
    why_ = "the record of the earlier runs is damaged";
    return;
  }
  existed_ = true;
  why_.clear();
}

bool TRunRecord::Parse(const std::string& text) {
  size_t from = 0;
  bool headerSeen = false;
  // A line's fields, in texts kept from line to line: a record of ten
  // thousand pages is read at the start of every run.
  std::vector<std::string_view> raw;
  std::vector<std::string> fields;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) return false;  // a record always ends with a line end
    std::string_view line(text.data() + from, end - from);
    from = end + 1;
    if (!headerSeen) {
      if (line != kHeader) return false;
      headerSeen = true;
      continue;
    }
    SplitTabs(line, raw);
    // fields only grows; entries past count keep text from earlier lines, but each kind below
    // checks count before reading them.
    if (fields.size() < raw.size()) fields.resize(raw.size());
    for (size_t k = 0; k < raw.size(); ++k)
      if (!Unescaped(raw[k], fields[k])) return false;
    const size_t count = raw.size();
    // fields[0] exists because SplitTabs gives at least one field.
    const std::string& kind = fields[0];
    if (kind == "configs" && count == 2) {
      configsDir_ = fields[1];
    } else if (kind == "page" && count == 5) {
      // Expires starts at 0 and is set by ParseNumber.
      TPage page{fields[2], fields[3], 0};
      if (!SafeRelativeName(page.File) || !ParseNumber(fields[4], page.Expires)) return false;
      SetPage(fields[1], std::move(page));
    } else if (kind == "skip" && count == 4) {
      skips_[fields[1]] = TSkip{fields[2], fields[3]};
    } else if (kind == "cut" && count == 4) {
      cuts_[fields[1]] = TSkip{fields[2], fields[3]};
    } else if (kind == "input" && count == 4) {
      // An input line alone creates its group.
      groups_[fields[1]].Inputs[fields[2]] = fields[3];
    } else if (kind == "file" && (count == 3 || count == 4)) {
      if (!SafeRelativeName(fields[2])) return false;
      TGroup& group = groups_[fields[1]];
      group.Files.push_back(fields[2]);
      if (count == 4) group.Made[fields[2]] = fields[3];
      // groupFiles_ grows line by line here; SetGroup would rebuild the whole set for each file
      // line.
      groupFiles_.insert(fields[2]);
    } else {
      return false;
    }
  }
  // An empty text has no header and fails; a header alone is a valid, empty record.
  return headerSeen;
}

// Empties the record and marks it as not existing with the given reason, the same state Load
// leaves when no usable record is found.
void TRunRecord::Disown(const std::string& why) {
  Clear();
  existed_ = false;
  why_ = why;
}

void TRunRecord::SetConfigsDir(const std::string& folder) { configsDir_ = folder; }

const TRunRecord::TPage* TRunRecord::PageOf(const std::string& report) const {
  const auto found = pages_.find(report);
  return found == pages_.end() ? nullptr : &found->second;
}

void TRunRecord::SetPage(const std::string& report, TPage page) {
  // The record lists the pages in the order of their reports' names, which a
  // run's pass follows too: a page that comes after all the others goes in
  // at the end without a search (ten thousand of them were a tenth of a
  // run's start).
  if (pages_.empty() || pages_.rbegin()->first < report) {
    pageFiles_.insert(pageFiles_.end(), page.File);
    pages_.emplace_hint(pages_.end(), report, std::move(page));
    return;
  }
  // Otherwise the report's old page, if any, goes first so that its file leaves pageFiles_ before
  // the new one is added.
  ForgetPage(report);
  pageFiles_.insert(page.File);
  pages_[report] = std::move(page);
}

void TRunRecord::ForgetPage(const std::string& report) {
  const auto found = pages_.find(report);
  if (found == pages_.end()) return;
  pageFiles_.erase(found->second.File);
  pages_.erase(found);
}

const TRunRecord::TSkip* TRunRecord::SkipOf(const std::string& report) const {
  const auto found = skips_.find(report);
  return found == skips_.end() ? nullptr : &found->second;
}

void TRunRecord::SetSkip(const std::string& report, TSkip skip) { skips_[report] = std::move(skip); }

void TRunRecord::ForgetSkip(const std::string& report) { skips_.erase(report); }

const TRunRecord::TSkip* TRunRecord::CutOf(const std::string& report) const {
  const auto found = cuts_.find(report);
  return found == cuts_.end() ? nullptr : &found->second;
}

void TRunRecord::SetCut(const std::string& report, TSkip cut) { cuts_[report] = std::move(cut); }

void TRunRecord::ForgetCut(const std::string& report) { cuts_.erase(report); }

const TRunRecord::TGroup* TRunRecord::GroupOf(const std::string& name) const {
  const auto found = groups_.find(name);
  return found == groups_.end() ? nullptr : &found->second;
}

void TRunRecord::SetGroup(const std::string& name, TGroup group) {
  groups_[name] = std::move(group);
  // The set is rebuilt from all groups because the replaced group's files may differ; the cost
  // grows with the files of every group.
  groupFiles_.clear();
  for (const auto& [key, g] : groups_) groupFiles_.insert(g.Files.begin(), g.Files.end());
}

// True for any file that a page or a group of this record names.
bool TRunRecord::Wrote(const std::string& file) const { return pageFiles_.count(file) || groupFiles_.count(file); }

bool TRunRecord::Save() {
  std::string text(kHeader);
  text += '\n';
  // Fields are escaped, joined by tabs and ended with "\n", which Parse requires, since it refuses
  // a text without a final line end.
  const auto line = [&text](std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (const std::string_view f : fields) {
      if (!first) text += '\t';
      text += Escaped(f);
      first = false;
    }
    text += '\n';
  };
  // Written even when empty: "configs" and an empty field still parse as two fields.
  line({"configs", configsDir_});
  for (const auto& [report, page] : pages_) line({"page", report, page.File, page.Digest, std::to_string(page.Expires)});
  for (const auto& [report, skip] : skips_) line({"skip", report, skip.Date, skip.Reason});
  for (const auto& [report, cut] : cuts_) line({"cut", report, cut.Date, cut.Reason});
  for (const auto& [name, group] : groups_) {
    for (const auto& [key, digest] : group.Inputs) line({"input", name, key, digest});
    for (const std::string& file : group.Files) {
      const auto made = group.Made.find(file);
      // A file with no Made entry is written with three fields, one with it with four, the two
      // forms Parse accepts.
      if (made == group.Made.end()) {
        line({"file", name, file});
      } else {
        line({"file", name, file, made->second});
      }
    }
  }
  return WriteFileAtomic(disk_, path_, text, true);
}

std::string TRunRecord::RelativeName(const std::string& configsDir, const std::string& path) {
  // Returns "" unless path lies inside configsDir with a name after the slash: for configsDir
  // "/c", "/c/a.html" gives "a.html", while "/cx/a" and "/c/" give "".
  if (configsDir.empty() || path.size() <= configsDir.size() + 1) return "";
  if (path.compare(0, configsDir.size(), configsDir) != 0 || path[configsDir.size()] != '/') return "";
  const std::string name = path.substr(configsDir.size() + 1);
  return SafeRelativeName(name) ? name : "";
}

// These let other code escape, unescape and split fields exactly as the record does.
std::string EscapedRecordField(std::string_view field) { return Escaped(field); }
bool UnescapedRecordField(std::string_view field, std::string& out) { return Unescaped(field, out); }
std::vector<std::string_view> SplitRecordLine(std::string_view line) {
  std::vector<std::string_view> fields;
  SplitTabs(line, fields);
  return fields;
}
