/*
 * Writes the site index page and supplies helpers that the other list pages share. WriteSiteIndex
 * copies sh_index.txt line by line. A line holding {<UserSummaryRows>} or {<SoftwareSummaryRow>}
 * is replaced by rows built from the line template sh_index_l.txt. Every other line is signed and
 * has its {<UserSummaries>} tag expanded. A user summary k (1..5) counts only when the settings
 * give it a list of patterns.
 */
#include "convert/SiteIndex.h"

#include <cstdio>
#include <vector>

#include "convert/SortPages.h"
#include "platform/Platform.h"
#include "storage/kvFileUtils.h"
#include "storage/kvStrUtils.h"
#include "template/Primitives.h"

namespace {

const char* const kUserSummariesTag = "{<UserSummaries>}";
// 5 MB is 5,242,880 bytes. TooLargeForBrowser uses a strict greater-than, so a page of exactly
// that size still counts as fit.
constexpr int64_t kPageBudget = 5 * 1024 * 1024;

// The roles of the lines of sh_index_l.txt.
enum TIndexLine { ilUserSummary, ilNoUserSummary, ilSoftwareSummary, ilLargeSoftwareSummary, kIndexLines };

struct TUserSummary {
  int Number;
  std::string Title;  // HTML, as its template has it
  std::string Hint;   // escaped
};

// The text of the first <title> element of a template, or "".
std::string TemplateTitle(IDisk& disk, const std::string& path) {
  if (path.empty() || !FileExists(disk, path)) return "";
  TStringList lines;
  lines.LoadFromFile(disk, path);
  for (const std::string& line : lines) {
    const size_t open = line.find("<title>");
    if (open == std::string::npos) continue;
    const size_t close = line.find("</title>", open);
    // Only the first line that holds "<title>" counts, and its closing tag must be on that same
    // line, or the result is "". The 7 is the length of "<title>".
    return close == std::string::npos ? "" : Trim(line.substr(open + 7, close - open - 7));
  }
  return "";
}

std::vector<TUserSummary> DefinedUserSummaries(IDisk& disk, const TSettings& s) {
  std::vector<TUserSummary> summaries;
  for (int k = 1; k <= 5; ++k) {
    if (!s.UserSortLists[k]) continue;
    std::string title = TemplateTitle(disk, s.TplUSvod[k]);
    if (title.empty()) title = "User summary " + std::to_string(k);
    std::string patterns;
    for (const std::string& p : *s.UserSortLists[k]) patterns += (patterns.empty() ? "" : ", ") + p;
    // The hint reads section, a colon, then the patterns joined with ", ", with each part escaped.
    summaries.push_back({k, title, EscapeRaw(s.UserSortSection[k]) + ": " + EscapeRaw(patterns)});
  }
  return summaries;
}

std::string PageName(int k) { return "usvod" + std::to_string(k) + ".htm"; }

std::string UserSummaryRows(IDisk& disk, const TSettings& s, const TStringList& lines) {
  std::string rows;
  // One row for each defined summary, joined by CR LF and pointing to its page (summary 3 gives
  // usvod3.htm).
  for (const TUserSummary& u : DefinedUserSummaries(disk, s))
    rows += (rows.empty() ? "" : "\r\n") + ReplaceTags(lines[ilUserSummary], {{"{<Page>}", PageName(u.Number)},
                                                                              {"{<Title>}", u.Title},
                                                                              {"{<Hint>}", u.Hint}});
  // With no summary defined, the template's own line for that case stands in.
  return rows.empty() ? lines[ilNoUserSummary] : rows;
}

// The software summary's row: its size, or past a browser's budget, the
// exports instead; nothing without the page.
std::string SoftwareSummaryRow(IDisk& disk, const TSettings& s, const TStringList& lines) {
  const std::optional<int64_t> size = SoftwareSummarySize(disk, s);
  // Without the page the row is empty, and WriteSiteIndex then writes nothing for that line.
  if (!size) return "";
  return Replace(lines[TooLargeForBrowser(*size) ? ilLargeSoftwareSummary : ilSoftwareSummary], "{<Size>}",
                 SizeText(*size));
}

}  // namespace

std::string WithUserSummaries(IDisk& disk, const std::string& line, const TSettings& settings, const std::string& prefix) {
  // A line without the tag is returned as it is, before DefinedUserSummaries reads any page
  // template from disk.
  if (line.find(kUserSummariesTag) == std::string::npos) return line;
  std::string links;
  for (const TUserSummary& u : DefinedUserSummaries(disk, settings))
    links += (links.empty() ? "" : " ") + std::string("<a href=\"") + prefix + PageName(u.Number) + "\">" + u.Title +
             "</a>";
  return Replace(line, kUserSummariesTag, links);
}

std::optional<int64_t> SoftwareSummarySize(IDisk& disk, const TSettings& settings) {
  // When the setting is off, a svod7.htm left on disk is not reported.
  if (settings.SoftwareSummary == 0) return std::nullopt;
  const TFileStat summary = disk.Stat(settings.ConfigsDir + "/svod7.htm");
  if (summary.kind != TFileKind::Regular) return std::nullopt;
  return summary.size;
}

bool TooLargeForBrowser(int64_t bytes) { return bytes > kPageBudget; }

std::string SizeText(int64_t bytes) {
  char text[32];
  // Below 1 MB the size is in KB rounded up: 1 byte gives "1 KB", 1025 gives "2 KB". From 1 MB the
  // size has one decimal: 1,572,864 bytes gives "1.5 MB".
  if (bytes < 1024 * 1024) std::snprintf(text, sizeof text, "%lld KB", static_cast<long long>((bytes + 1023) / 1024));
  else std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

bool WriteSiteIndex(TListPagesRun& run) {
  const std::string pageTemplate = run.Settings.TemplatesDir + "/sh_index.txt";
  const std::string lineTemplate = ChangeFileExt(pageTemplate, "_l.txt");
  if (!FileExists(run.Disk, pageTemplate) || !FileExists(run.Disk, lineTemplate)) {
    run.Observer.Log("Index page skipped: no templates " + pageTemplate);
    return false;
  }
  run.ProcName = "Index";
  TStringList page, lines;
  page.LoadFromFile(run.Disk, pageTemplate);
  lines.LoadFromFile(run.Disk, lineTemplate);
  (void)lines[kIndexLines - 1];  // a short line template fails here, before any writing
  // The output is opened only after both templates are loaded and checked, so a failure before
  // this leaves the old index untouched.
  TAtomicFileWriter out = OpenListPage(run, "index.htm");
  for (const std::string& t : page) {
    if (t.find("{<UserSummaryRows>}") != std::string::npos) {
      out.Append(UserSummaryRows(run.Disk, run.Settings, lines));
    } else if (t.find("{<SoftwareSummaryRow>}") != std::string::npos) {
      const std::string row = SoftwareSummaryRow(run.Disk, run.Settings, lines);
      if (!row.empty()) out.Append(row);
    } else {
      // Prefix "" is used because index.htm sits in the configs folder itself, beside the summary
      // pages.
      out.Append(TkvSign(run.Clock, WithUserSummaries(run.Disk, t, run.Settings, ""), run.Credit));
    }
  }
  CommitListPage(run, out);
  return true;
}
