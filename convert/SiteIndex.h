#pragma once
// The site's index, configs/index.htm (from sh_index.txt and its line
// template sh_index_l.txt), made with the list pages: it lists the user
// summaries the settings define, each under its own title (the <title> of
// its page template), and the software summary with its size. The pages
// beside the list pages (catalog, title pages, search, health, changes,
// index) name the same user summaries in their navigation bars through the
// tag {<UserSummaries>}, so that no link leads to a summary the settings do
// not define. A site without the index's templates goes without it.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Disk.h"
#include "storage/Settings.h"

struct TListPagesRun;

// The line with {<UserSummaries>} replaced by links to the user summaries
// the settings define; prefix leads from the page's folder to the configs
// folder ("" or "../").
std::string WithUserSummaries(IDisk& disk, const std::string& line, const TSettings& settings, const std::string& prefix);

// The size of svod7.htm when the run keeps one; none otherwise.
std::optional<int64_t> SoftwareSummarySize(IDisk& disk, const TSettings& settings);
// Whether a page of that size is past what a browser opens in reasonable
// time and memory (the 5 MB budget of a page in the navigation bar).
bool TooLargeForBrowser(int64_t bytes);
// "340 KB", "58.2 MB".
std::string SizeText(int64_t bytes);

// Writes configs/index.htm; false (after a log line) without its templates.
bool WriteSiteIndex(TListPagesRun& run);
