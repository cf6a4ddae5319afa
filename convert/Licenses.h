#pragma once
// Licences: the settings' [LICENSES] lines "PATTERN=SEATS" (a title
// pattern, see TitlePatterns, and the seats owned) against the computers
// that have a matching title. A computer counts once per licence however
// many of its titles match. The catalog and the title pages show installed
// against owned, the health page and the overview the licences over their
// seats, and licenses.csv lists every licence with its computers.
#include <string>
#include <unordered_map>
#include <vector>

#include "convert/TitlePatterns.h"
#include "page/RunLists.h"
#include "storage/Settings.h"

struct TLicense {
  std::string Pattern;
  long long Seats = 0;
};

// The licences of the settings in their order (a pattern given twice counts
// once, its first line); what is no "PATTERN=SEATS" line goes to problems,
// a text each.
std::vector<TLicense> ParseLicenses(const TStringList& lines, std::vector<std::string>& problems);

struct TLicenseUse {
  TLicense License;
  std::vector<TPatternOwners::TOwner> Owners;  // computers that have it, in file order
  long long Installed() const { return static_cast<long long>(Owners.size()); }
  bool Over() const { return Installed() > License.Seats; }
  long long OverBy() const { return Over() ? Installed() - License.Seats : 0; }
};

// Every licence of the settings with the computers that use it, and which
// titles each licence covers.
class TLicenseBook {
 public:
  TLicenseBook(const TSettings& settings, const TRunLists& lists);
  const std::vector<TLicenseUse>& Uses() const { return uses_; }
  const std::vector<std::string>& Problems() const { return problems_; }
  size_t OverUsed() const;
  // What the catalog and a title's page show beside a title (as the lists
  // carry it: escaped): "" for a title no licence covers, else a text of
  // markup naming each licence with its installed and owned counts.
  std::string TextOf(const std::string& escapedTitle) const;

 private:
  std::vector<TLicenseUse> uses_;
  std::vector<std::string> problems_;
  std::unordered_map<std::string, std::vector<size_t>> ofTitle_;  // folded escaped title -> licences
};

struct TListPagesRun;
// Writes licenses.csv (UTF-8 with a byte-order mark, like the other
// exports): a row per licence and computer that has it, a licence no
// computer has with an empty computer.
void WriteLicensesCsv(TListPagesRun& run, const TLicenseBook& book);
