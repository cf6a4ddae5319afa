/*
 * Reads the settings' licence lines, matches each licence against the run's program lists, and
 * reports the result to the pages and to licenses.csv. ParseLicenses keeps the valid, distinct
 * lines. The TLicenseBook constructor passes their patterns to FindPatternOwners and keeps two
 * things: for each licence the computers that own it, and for each folded escaped title the
 * licences that cover it. TextOf answers the catalog and title pages from that title map, and
 * WriteLicensesCsv walks the same uses to write one row for each licence and owning computer.
 */
#include "convert/Licenses.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "convert/Exports.h"
#include "convert/ListPage.h"
#include "storage/CaseFold.h"
#include "storage/kvStrUtils.h"
#include "template/Primitives.h"

namespace {

// The UTF-8 byte-order mark, put before the CSV header line.
const char* const kByteOrderMark = "\xEF\xBB\xBF";

// A number of seats: a whole number, 0 or more.
bool ParseSeats(const std::string& text, long long& seats) {
  // Text that does not fit a 32-bit int fails the parse, and so does a negative number, so the
  // caller reports such a line as malformed.
  int32_t n = 0;
  if (!TryStrToInt(Trim(text), n) || n < 0) return false;
  seats = n;
  return true;
}

// For example, pattern "Office*" with 3 owners and 2 seats gives "Office*: 3 installed, 2 owned, 1
// over". The pattern goes through EscapeRaw because the text ends up in page markup.
std::string Text(const TLicenseUse& use) {
  return EscapeRaw(use.License.Pattern) + ": " + std::to_string(use.Installed()) + " installed, " +
         std::to_string(use.License.Seats) + " owned" +
         (use.Over() ? ", " + std::to_string(use.OverBy()) + " over" : std::string());
}

}  // namespace

std::vector<TLicense> ParseLicenses(const TStringList& lines, std::vector<std::string>& problems) {
  std::vector<TLicense> licenses;
  std::unordered_set<std::string> seen;
  for (const std::string& raw : lines) {
    const std::string line = Trim(raw);
    // Blank lines and lines starting with ';' are skipped without a problem.
    if (line.empty() || line[0] == ';') continue;
    // The last '=' splits the line, so a pattern may itself hold '=': "A=B=5" gives pattern "A=B"
    // and 5 seats.
    const size_t eq = line.rfind('=');
    TLicense license;
    if (eq != std::string::npos) license.Pattern = Trim(line.substr(0, eq));
    if (eq == std::string::npos || license.Pattern.empty() || !ParseSeats(line.substr(eq + 1), license.Seats)) {
      problems.push_back("[LICENSES] line \"" + line + "\" is no PATTERN=SEATS; it is left out");
      continue;
    }
    // Duplicates are judged on the folded pattern, so the same pattern in other letter case is
    // dropped silently and the first line wins.
    if (seen.insert(Folded(license.Pattern)).second) licenses.push_back(std::move(license));
  }
  return licenses;
}

TLicenseBook::TLicenseBook(const TSettings& settings, const TRunLists& lists) {
  std::vector<TTitlePattern> patterns;
  // Patterns and uses_ grow in step, so index p means the same licence in patterns, uses_,
  // owners.Of and owners.OfTitle.
  for (TLicense& license : ParseLicenses(settings.Licenses, problems_)) {
    patterns.emplace_back(license.Pattern);
    uses_.push_back({std::move(license), {}});
  }
  // With no licences the lookup is skipped and ofTitle_ stays empty, so TextOf returns "" at once.
  if (uses_.empty()) return;
  TPatternOwners owners = FindPatternOwners(lists, patterns);
  for (size_t p = 0; p < uses_.size(); ++p) uses_[p].Owners = std::move(owners.Of[p]);
  for (size_t t = 0; t < owners.OfTitle.size(); ++t) {
    if (owners.OfTitle[t].empty()) continue;
    // The key is the folded escaped title text, the form TextOf receives. Several title numbers
    // can fold to one key, which is why a licence is added only once below.
    std::vector<size_t>& of = ofTitle_[Folded(EscapeRaw(lists.Programs.Text(static_cast<int>(t))))];
    for (size_t p : owners.OfTitle[t])
      if (std::find(of.begin(), of.end(), p) == of.end()) of.push_back(p);
  }
  // Sorting puts each title's licences in settings order for TextOf.
  for (auto& [title, licenses] : ofTitle_) std::sort(licenses.begin(), licenses.end());
}

size_t TLicenseBook::OverUsed() const {
  return static_cast<size_t>(std::count_if(uses_.begin(), uses_.end(), [](const TLicenseUse& u) { return u.Over(); }));
}

std::string TLicenseBook::TextOf(const std::string& escapedTitle) const {
  if (ofTitle_.empty()) return "";
  const auto found = ofTitle_.find(Folded(escapedTitle));
  if (found == ofTitle_.end()) return "";
  std::string text;
  for (size_t p : found->second) {
    const TLicenseUse& use = uses_[p];
    text += std::string(" <span class=\"lic") + (use.Over() ? " over" : "") + "\">licence " + Text(use) + "</span>";
  }
  return text;
}

// Writes one row for each licence and owning computer. The computer's fields and each title's
// field are built once and reused on every row that names them.
void WriteLicensesCsv(TListPagesRun& run, const TLicenseBook& book) {
  // A computer is on the rows of every licence it has, a title on those of
  // its computers: each converted to UTF-8 once.
  const std::vector<TComputerFacts>& computers = run.Lists.Computers;
  std::vector<std::optional<std::string>> computerFields(computers.size());
  std::unordered_map<int, std::string> titleFields;
  // The separator of the other CSV exports ([EXPORTS] Delimiter).
  const char d = ExportDelimiter(run.Settings.ExportDelimiter);
  TAtomicFileWriter out = OpenListPage(run, "licenses.csv");
  std::string head = std::string(kByteOrderMark) + "Licence";
  for (const char* field : {"Owned", "Installed", "Over", "Computer", "Page", "Title"}) head += d + std::string(field);
  out.Append(head);
  std::string line;
  for (const TLicenseUse& use : book.Uses()) {
    std::string start;
    AppendCsvField(start, use.License.Pattern, d);
    for (const long long number : {use.License.Seats, use.Installed(), use.OverBy()}) start += d + std::to_string(number);
    start += d;
    // A licence no computer owns gets one row whose computer, page and title are empty: start
    // already ends in a delimiter, and the two more delimiters give the three empty fields.
    if (use.Owners.empty()) out.Append(start + d + d);
    for (const TPatternOwners::TOwner& owner : use.Owners) {
      std::optional<std::string>& computer = computerFields[owner.Computer];
      if (!computer) {
        const TComputerFacts& c = computers[owner.Computer];
        AppendCsvField(computer.emplace(), c.Name.empty() ? c.File : c.Name, d);
        *computer += d;
        AppendCsvField(*computer, c.Page, d);
        *computer += d;
      }
      auto title = titleFields.find(owner.Title);
      if (title == titleFields.end()) {
        title = titleFields.emplace(owner.Title, std::string()).first;
        AppendCsvField(title->second, run.Lists.Programs.Text(owner.Title), d);
      }
      line = start;
      line += *computer;
      line += title->second;
      out.Append(line);
    }
  }
  CommitListPage(run, out);
}
