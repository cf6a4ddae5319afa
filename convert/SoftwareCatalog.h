#pragma once
// The software catalog: soft.htm lists every title once (letter-case
// variants under the spelling met first, as the software summary groups
// them) with the number of computers that have it, alphabetically with jump
// links by first character; each title has a page of its own in soft/ with
// the computers that have it. A title page keeps its name from run to run
// and is rewritten only when what it shows changed; pages of titles no
// computer has any more are removed. A site without the catalog's templates
// goes without it.
//
// And the search index of the site, search-index.js, loaded by the search
// page with a script element: computer names, users, addresses, inventory
// numbers and software titles, each with the page it leads to.
#include <string>

struct TListPagesRun;

// How many characters of a value the search index keeps.
constexpr size_t kSearchValueChars = 120;

// The folder of the title pages, in the configs folder.
constexpr const char* kTitleFolder = "soft";

// What the catalog did, for the log and the tests.
struct TCatalogCount {
  int TitlePages = 0;  // title pages the run has
  int Written = 0;     // of them written (new or changed)
  int Removed = 0;     // pages of titles gone
};

TCatalogCount WriteSoftwareCatalog(TListPagesRun& run);
// The title page's file name of a title (as the lists carry it): short,
// stable and safe whatever the title holds.
std::string TitlePageName(const std::string& title);

// Writes the search page (search.htm, from sh_search.txt) and its index
// (search-index.js, with the software titles when withSoftware: their pages
// exist) into the configs folder; false (after a log line) without the
// template.
bool WriteSearchPage(TListPagesRun& run, bool withSoftware);
