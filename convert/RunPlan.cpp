/*
 * Decides what a conversion run must do before doing it. DigestInputs hashes every input a page or
 * line depends on: the program with its format version, settings sections, templates, reference
 * lists and picture names. MakePlan combines these into page and line digests and compares them,
 * and each report's date, with the record of the last run. It gives each report an action
 * (convert, skip or keep) and each output group a rebuild flag, each with a reason. ForecastRun
 * adds screening of the reports to be converted, and DescribePlan turns a plan into readable
 * lines.
 */
#include "convert/RunPlan.h"

#include <algorithm>
#include <iterator>

#include "convert/SkipReason.h"
#include "convert/SoftwareCatalog.h"
#include "storage/Digest.h"
#include "storage/SettingsFile.h"
#include "storage/kvFileUtils.h"
#include "storage/kvStrUtils.h"

namespace {

// The version of how pages and lines are made from a report, beside the
// program's own: a change of it rebuilds everything.
constexpr const char* kFormats = "lines 3";  // 3: the facts' programs end at [LIMITS] Programs

// Names of the reference lists as PageInputs and LineInputs look them up, each under "list " plus
// the name; a list DigestInputs did not read digests as "none".
const char* const kReferenceLists[] = {"MAClist", "winBIOS", "AwrdBios", "AmiBios", "Chipsets", "IntelID", "SMART"};

// What an output group reads, besides the fleet's lines.
struct TGroupRule {
  TOutputGroup Group;
  // The name under which the run record keeps the group's inputs and files, looked up by GroupOf.
  const char* Key;
  // How DescribePlan names the group in its lines.
  const char* Text;
  // Settings sections whose digests go into the group's inputs.
  std::vector<const char*> Settings;
  // Template files whose digests go into the group's inputs; empty for the exports.
  std::vector<std::string> Templates;
  bool Day;  // it shows ages, which grow each day
};

// Gives 20 names: the sort page and summaries 6, 8, 9 and 10, then user summaries 1 to 5, each as
// a plain and an _l template.
std::vector<std::string> SummaryTemplates() {
  std::vector<std::string> names = {"sh_sort.txt", "sh_sort_l.txt"};
  for (const int n : {6, 8, 9, 10}) {
    names.push_back("sh_svod" + std::to_string(n) + ".txt");
    names.push_back("sh_svod" + std::to_string(n) + "_l.txt");
  }
  for (int k = 1; k <= 5; ++k) {
    names.push_back("sh_Usvod" + std::to_string(k) + ".txt");
    names.push_back("sh_Usvod" + std::to_string(k) + "_l.txt");
  }
  return names;
}

// The templates of the user summaries: the pages beside the list pages
// name them in their navigation bars, by the titles their templates give.
std::vector<std::string> WithUserSummaryTemplates(std::vector<std::string> names) {
  // Adds only the plain template of each of the five user summaries, not its _l one.
  for (int k = 1; k <= 5; ++k) names.push_back("sh_Usvod" + std::to_string(k) + ".txt");
  return names;
}

const std::vector<TGroupRule>& GroupRules() {
  // MakePlan plans the groups in this order, and RuleOf finds a group's rule by searching it, so a
  // new output group needs an entry here.
  static const std::vector<TGroupRule> rules = {
      {TOutputGroup::ListPages, "lists", "the sort and summary pages", {"FOLDERS"}, SummaryTemplates(), false},
      {TOutputGroup::SoftwareSummary, "svod7", "the software summary (svod7.htm)", {"FOLDERS", "SOFTWARE"},
       {"sh_svod7.txt", "sh_svod7_l.txt"}, false},
      // Licences and watch lists are blocks of the health page.
      {TOutputGroup::Health, "health", "the health page", {"FOLDERS", "HEALTH", "LICENSES", "WATCH", "USER_SORTS"},
       WithUserSummaryTemplates({"sh_health.txt", "sh_health_l.txt"}), true},
      {TOutputGroup::Changes, "changes", "the changes page", {"FOLDERS", "HISTORY", "USER_SORTS"},
       WithUserSummaryTemplates({"sh_changes.txt", "sh_changes_l.txt"}), true},
      // The catalog states the software summary's size, and the titles'
      // licences.
      {TOutputGroup::Catalog, "catalog", "the software catalog and its title pages",
       {"FOLDERS", "SOFTWARE", "LICENSES", "USER_SORTS"},
       WithUserSummaryTemplates({"sh_soft.txt", "sh_soft_l.txt", "sh_softtitle.txt", "sh_softtitle_l.txt", "sh_svod7.txt",
                                 "sh_svod7_l.txt"}),
       false},
      {TOutputGroup::Search, "search", "the search page and its index", {"FOLDERS", "USER_SORTS"},
       WithUserSummaryTemplates({"sh_search.txt"}), false},
      // The computers' exports carry the health findings, licences and watch
      // lists among them.
      {TOutputGroup::Exports, "exports", "the exports of the computers (computers.csv, .json, .xlsx)",
       {"FOLDERS", "HEALTH", "LICENSES", "WATCH", "EXPORTS"}, {}, true},
      {TOutputGroup::SoftwareExport, "software-export", "the exports of the software (software.csv, .xlsx)",
       {"FOLDERS", "EXPORTS"}, {}, false},
      {TOutputGroup::SiteIndex, "index", "the site's index (index.htm)", {"FOLDERS", "USER_SORTS", "SOFTWARE"},
       WithUserSummaryTemplates({"sh_index.txt", "sh_index_l.txt", "sh_svod7.txt", "sh_svod7_l.txt"}), false},
      // The overview shows the day's counts and the database's trends of them:
      // its day is the day the database last counted. licenses.csv is a CSV
      // export like the others, with their separator.
      {TOutputGroup::Overview, "overview", "the overview and the licence export (overview.htm, licenses.csv)",
       {"FOLDERS", "OVERVIEW", "LICENSES", "WATCH", "HEALTH", "HISTORY", "EXPORTS", "USER_SORTS"},
       WithUserSummaryTemplates({"sh_overview.txt", "sh_overview_l.txt"}), true},
  };
  return rules;
}

const TGroupRule& RuleOf(TOutputGroup group) {
  for (const TGroupRule& rule : GroupRules())
    if (rule.Group == group) return rule;
  // A group with no rule gets the list pages' rule, so GroupKey and GroupText always return a
  // text.
  return GroupRules().front();
}

// What a computer page reads besides its report, and what a report's lines
// for the list pages read.
const char* const kPageSettings[] = {"FOLDERS", "COLORS", "PERFOMANCE", "IP_SUBNETS", "SECTION", "HISTORY"};
const char* const kPageTemplates[] = {"sh_start.txt",   "sh_list.txt",   "sh_sublist.txt",
                                      "sh_end.txt",     "sh_changes.txt", "sh_changes_l.txt"};
const char* const kLineSettings[] = {"FOLDERS",    "COLORS",       "PERFOMANCE", "IP_SUBNETS",
                                     "USER_SORTS", "noInSoftSvod", "HEALTH",     "LIMITS"};

std::string SettingsKey(const std::string& section) { return "settings [" + section + "]"; }
std::string TemplateKey(const std::string& name) { return "template " + name; }
std::string ListKey(const std::string& name) { return "list " + name; }

// The digest of key, or a mark for an input that is not there.
std::string DigestOf(const TInputDigests& inputs, const std::string& key) {
  // The mark "none" differs from a digest, so an input that appears or disappears reads as
  // changed.
  const auto found = inputs.find(key);
  return found == inputs.end() ? std::string("none") : found->second;
}

std::string Combined(const std::map<std::string, std::string>& inputs) {
  TDigest d;
  // The map is ordered by key, so the result does not depend on the order inputs were added; key
  // and digest both go in, so renaming an input changes it too.
  for (const auto& [key, digest] : inputs) d.Add(key).Add(digest);
  return d.Hex();
}

// An input in the words of a reason: "[COLORS] in the settings", "the
// template sh_end.txt", "the reference list MAClist".
std::string InputWords(const std::string& key) {
  if (key == "program") return "the program";
  if (key == "pictures") return "the pictures";
  if (key == "fleet") return "the reports";
  if (key == "day") return "the day";
  // substr(9) drops the nine characters of "settings ": the key "settings [COLORS]" becomes
  // "[COLORS] in the settings".
  if (key.rfind("settings ", 0) == 0) return key.substr(9) + " in the settings";
  if (key.rfind("template ", 0) == 0) return "the template " + key.substr(9);
  if (key.rfind("list ", 0) == 0) return "the reference list " + key.substr(5);
  return key;
}

// Why something made from `before` is made again from `now` ("" when it is not).
std::string ChangedInputs(const std::map<std::string, std::string>& before,
                          const std::map<std::string, std::string>& now) {
  // Keys that are new or changed in now come first, in key order, then keys that are only in
  // before.
  std::vector<std::string> changed;
  for (const auto& [key, digest] : now) {
    const auto found = before.find(key);
    if (found == before.end() || found->second != digest) changed.push_back(key);
  }
  for (const auto& [key, digest] : before)
    if (!now.count(key)) changed.push_back(key);
  if (changed.empty()) return "";
  std::string why;
  for (size_t i = 0; i < changed.size(); ++i) {
    // At most three inputs are named: five changed keys give "A, B, C and 2 more", followed by "
    // changed".
    if (i == 3) {
      why += " and " + std::to_string(changed.size() - 3) + " more";
      break;
    }
    why += (i == 0 ? "" : ", ") + InputWords(changed[i]);
  }
  // These two checks override the text built above when the day or a pending alert is the only
  // change.
  if (changed.size() == 1 && changed[0] == "day") return "a new day";
  if (changed.size() == 1 && changed[0] == kAlertPending) return "an alert failed and is offered again";
  return why + (changed.size() == 1 ? " changed" : " changed");
}

std::map<std::string, std::string> InputsOf(const TInputDigests& inputs, const std::vector<std::string>& keys) {
  std::map<std::string, std::string> of;
  // Every key gets a digest, "none" when absent, so a missing input is still compared.
  for (const std::string& key : keys) of[key] = DigestOf(inputs, key);
  return of;
}

std::map<std::string, std::string> PageInputs(const TInputDigests& inputs) {
  // A page depends on the program, the picture names, six settings sections, six templates and the
  // seven reference lists.
  std::vector<std::string> keys = {"program", "pictures"};
  for (const char* s : kPageSettings) keys.push_back(SettingsKey(s));
  for (const char* t : kPageTemplates) keys.push_back(TemplateKey(t));
  for (const char* l : kReferenceLists) keys.push_back(ListKey(l));
  return InputsOf(inputs, keys);
}

std::map<std::string, std::string> LineInputs(const TInputDigests& inputs) {
  // Lines depend on the program, eight settings sections and the reference lists but on no
  // template or picture, so a template change rebuilds pages while stored lines stay usable.
  std::vector<std::string> keys = {"program"};
  for (const char* s : kLineSettings) keys.push_back(SettingsKey(s));
  for (const char* l : kReferenceLists) keys.push_back(ListKey(l));
  return InputsOf(inputs, keys);
}

std::string DayText(const TLocalTime& t) {
  char text[16];
  // Zero-padded year, month and day, so these texts compare in date order; the buffer holds the
  // ten characters and the terminator.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
  return text;
}

// Why the recorded inputs of a whole kind of output differ from now's.
std::string WhyAgain(const TRunRecord& record, const char* key, const std::map<std::string, std::string>& now) {
  const TRunRecord::TGroup* before = record.GroupOf(key);
  // With no recorded group, the record's own reason is given when it has one, else that there was
  // no earlier build.
  if (!before) return record.Why().empty() ? "no record of an earlier build" : record.Why();
  return ChangedInputs(before->Inputs, now);
}

// The groups NOSOFT leaves as they are: the software summary, the catalog and the software export.
bool NoSoftKeeps(TOutputGroup group) {
  return group == TOutputGroup::SoftwareSummary || group == TOutputGroup::Catalog ||
         group == TOutputGroup::SoftwareExport;
}

// The first check that applies decides: ALLFILES, no recorded date, a changed date, a recorded
// skip, then the page's digest, its file and its expiry; only a report passing all of them is
// kept.
TReportPlan PlanReport(const TPlanFacts& f, const TRunPlan& plan, const std::string& name) {
  const std::string now = ReportDateText(f.Scan, name);
  if (f.Settings.AllFiles) return {name, TReportAction::Convert, "ALLFILES"};
  const std::string* recorded = f.State.Date(name);
  if (!recorded) return {name, TReportAction::Convert, "new"};
  if (*recorded != now) return {name, TReportAction::Convert, "changed since the last run"};
  // A recorded skip is reused only for the same date and while the line inputs are unchanged;
  // otherwise the report falls through to the page checks.
  if (const TRunRecord::TSkip* skip = f.Record.SkipOf(name); skip && skip->Date == now && plan.LinesWhy.empty())
    return {name, TReportAction::Skip, skip->Reason};
  const TRunRecord::TPage* page = f.Record.PageOf(name);
  if (!page) return {name, TReportAction::Convert, "no page of it yet"};
  if (page->Digest != plan.PageDigest)
    return {name, TReportAction::Convert, plan.PagesWhy.empty() ? "its page was built otherwise" : plan.PagesWhy};
  if (!f.ConfigsFiles.count(page->File)) return {name, TReportAction::Convert, "its page is missing"};
  // Expires 0 means the page never grows old; otherwise it is converted once today reaches the
  // time its list of changes expires.
  if (page->Expires > 0 && LocalSeconds(f.Today) >= page->Expires)
    return {name, TReportAction::Convert, "its list of changes grew old"};
  return {name, TReportAction::Keep, ""};
}

// The group's inputs are gathered before any early return, so a group kept for NOSOFT or rebuilt
// for ALLFILES still carries them.
void PlanGroup(const TPlanFacts& f, TRunPlan& plan, const TGroupRule& rule, const std::string& fleet) {
  TGroupPlan& g = plan.Group(rule.Group);
  for (const char* s : rule.Settings) g.Inputs[SettingsKey(s)] = DigestOf(f.Inputs, SettingsKey(s));
  for (const std::string& t : rule.Templates) g.Inputs[TemplateKey(t)] = DigestOf(f.Inputs, TemplateKey(t));
  g.Inputs["program"] = DigestOf(f.Inputs, "program");
  if (rule.Day) g.Inputs["day"] = plan.Day;
  // The fleet digest joins only the comparison copy; g.Inputs itself leaves it out.
  std::map<std::string, std::string> withFleet = g.Inputs;
  withFleet["fleet"] = fleet;
  // NOSOFT leaves the software outputs as they were; the next run without it
  // brings them up to date.
  if (f.Settings.NoSoft && NoSoftKeeps(rule.Group)) {
    g.Why = "NOSOFT";
    return;
  }
  // Rebuild stays true unless every check below passes.
  g.Rebuild = true;
  if (f.Settings.AllFiles) {
    g.Why = "ALLFILES";
    return;
  }
  const TRunRecord::TGroup* before = f.Record.GroupOf(rule.Key);
  g.Why = WhyAgain(f.Record, rule.Key, withFleet);
  // WhyAgain is empty only when the record holds this group, so before is not null below.
  if (!g.Why.empty()) return;
  // Any recorded file missing from the configs folder rebuilds the group; the first one found
  // names the reason.
  for (const std::string& file : before->Files) {
    if (f.ConfigsFiles.count(file)) continue;
    g.Why = file + " is missing";
    return;
  }
  g.Rebuild = false;
}

}  // namespace

TInputDigests DigestInputs(IDisk& disk, const TSettings& settings, const std::string& program,
                           const TStringList& sectionNames) {
  TInputDigests inputs;
  // kFormats is folded into the program's digest, so a change of the format version looks like a
  // new program and rebuilds everything.
  inputs["program"] = TDigest().Add(program).Add(kFormats).Hex();
  for (const auto& [section, text] : SettingsSectionTexts(settings))
    inputs[SettingsKey(section)] = TDigest().Add(text).Hex();
  TDigest sections;
  for (const std::string& name : sectionNames) sections.Add(name);
  // Section names are digested in the order given, so reordering them changes [SECTION] as well.
  inputs[SettingsKey("SECTION")] = sections.Hex();
  for (const TDirEntry& e : ListFiles(disk, settings.TemplatesDir)) {
    std::string content;
    const bool read = ReadWholeFile(disk, settings.TemplatesDir + "/" + e.name, content);
    // An unreadable template gets the mark "unreadable", which differs from a digest and from
    // "none", so it reads as changed.
    inputs[TemplateKey(e.name)] = read ? TDigest().Add(content).Hex() : std::string("unreadable");
  }
  for (const std::string* path : {&settings.RefMAClist, &settings.RefWinBIOS, &settings.RefAwrdBios,
                                  &settings.RefAmiBios, &settings.RefChipsets, &settings.RefIntelID, &settings.RefSMART}) {
    std::string content;
    // A reference list that cannot be read gets no key, so later lookups see it as "none".
    if (ReadWholeFile(disk, *path, content)) inputs[ListKey(ExtractFileName(*path))] = TDigest().Add(content).Hex();
  }
  TDigest pictures;
  // Only the lowercased names of the .gif pictures count, so their contents and letter case do not
  // cause rebuilds.
  for (const TDirEntry& e : ListFiles(disk, settings.ImagesDir, ".gif")) pictures.Add(LowerCaseAscii(e.name));
  inputs["pictures"] = pictures.Hex();
  return inputs;
}

const char* GroupKey(TOutputGroup group) { return RuleOf(group).Key; }
const char* GroupText(TOutputGroup group) { return RuleOf(group).Text; }

bool TRunPlan::ListsWanted() const {
  // The fleet's lists are needed when any group is to be rebuilt.
  return std::any_of(Groups.begin(), Groups.end(), [](const TGroupPlan& g) { return g.Rebuild; });
}

bool TRunPlan::Idle() const {
  // Kept and skipped reports need no work, so they leave a plan idle.
  return !ListsWanted() && Removed.empty() && Count(TReportAction::Convert) == 0;
}

size_t TRunPlan::Count(TReportAction action) const {
  return static_cast<size_t>(
      std::count_if(Reports.begin(), Reports.end(), [action](const TReportPlan& r) { return r.Action == action; }));
}

// Starts from lineDigest, so a change of the line inputs also changes the fleet; then each name
// and its date in the order given, so adding, removing or redating a report changes the result.
std::string FleetDigest(const std::vector<std::string>& names,
                        const std::function<std::string(const std::string&)>& dateOf, const std::string& lineDigest) {
  TDigest d;
  d.Add(lineDigest);
  for (const std::string& name : names) d.Add(name).Add(dateOf(name));
  return d.Hex();
}

std::set<std::string> ListConfigsFiles(IDisk& disk, const std::string& configsDir) {
  // Each listing comes sorted: its names go in one after the other, each
  // where the one before ended (thousands of pages and title pages).
  std::set<std::string> files;
  // Inserting with end() as hint costs constant time while names arrive in ascending order.
  for (std::string& name : disk.ListNames(configsDir)) files.insert(files.end(), std::move(name));
  const std::string titles = std::string(kTitleFolder) + "/";
  // The title pages, prefixed with their folder, go in from this bound on; at keeps each insert
  // next to the one before.
  auto at = files.lower_bound(titles);
  for (const std::string& name : disk.ListNames(configsDir + "/" + kTitleFolder))
    at = std::next(files.insert(at, titles + name));
  return files;
}

TRunPlan MakePlan(const TPlanFacts& f) {
  TRunPlan plan;
  // plan.Day is the input the day-dependent groups compare.
  plan.Day = DayText(f.Today);
  plan.PageInputs = PageInputs(f.Inputs);
  plan.LineInputs = LineInputs(f.Inputs);
  plan.PageDigest = Combined(plan.PageInputs);
  plan.LineDigest = Combined(plan.LineInputs);
  // ALLFILES sets both reasons without consulting the record.
  if (f.Settings.AllFiles) {
    plan.PagesWhy = plan.LinesWhy = "ALLFILES";
  } else {
    plan.PagesWhy = WhyAgain(f.Record, "pages", plan.PageInputs);
    plan.LinesWhy = WhyAgain(f.Record, "lines", plan.LineInputs);
  }

  // Reports recorded by an earlier run whose files are gone.
  std::set<std::string> gone;
  // A report is gone when the state file or the record of pages knows it but the scan does not;
  // the set merges both without duplicates.
  for (const std::string& name : f.State.Names())
    if (!f.Scan.Has(name)) gone.insert(name);
  for (const auto& [name, page] : f.Record.Pages())
    if (!f.Scan.Has(name)) gone.insert(name);
  if (f.Scan.Empty()) {
    // More likely a share that is not mounted than a fleet that went away.
    plan.KeptForEmptyInput = static_cast<int>(gone.size());
    // Every group gets this reason, and no report is planned.
    for (const TGroupRule& rule : GroupRules()) plan.Group(rule.Group).Why = "the report folder is empty";
    return plan;
  }
  plan.Removed.assign(gone.begin(), gone.end());

  plan.Reports.reserve(f.Scan.Names.size());
  // PlanReport reads PageDigest, PagesWhy and LinesWhy, so they are set above before this loop.
  for (const std::string& name : f.Scan.Names) plan.Reports.push_back(PlanReport(f, plan, name));
  const std::string fleet = FleetDigest(
      f.Scan.Names, [&f](const std::string& name) { return ReportDateText(f.Scan, name); }, plan.LineDigest);
  // The fleet digest covers every scanned name, kept or not, so any report's new date rebuilds the
  // groups.
  for (const TGroupRule& rule : GroupRules()) PlanGroup(f, plan, rule, fleet);
  return plan;
}

void TPlanSources::Read(IDisk& disk, const IClock& clock, const TSettings& settings, const std::string& program,
                        const TStringList& sectionNames) {
  // State and record are loaded before the check below, which needs the record's configs folder.
  State.Load();
  Record.Load();
  Inputs = DigestInputs(disk, settings, program, sectionNames);
  Today = clock.Now();
  // The files of a record made for another configs folder are not this
  // site's: nothing there is removed, everything here is made anew.
  if (Record.Existed() && Record.ConfigsDir() != settings.ConfigsDir)
    Record.Disown("the record of the earlier runs is of another configs folder");
  ConfigsFiles = ListConfigsFiles(disk, settings.ConfigsDir);
}

TRunForecast ForecastRun(IDisk& disk, const IClock& clock, const TSettings& settings, const std::string& program,
                         const TStringList& sectionNames, const std::string& statePath,
                         const std::string& manifestPath) {
  TRunForecast forecast;
  TPlanSources sources(disk, statePath, manifestPath);
  sources.Scan = ScanInputFolder(disk, settings.InputDir);
  sources.Read(disk, clock, settings, program, sectionNames);
  forecast.Plan = MakePlan(sources.Facts(settings));
  TRunSummary& s = forecast.Summary;
  s.Reports = static_cast<int>(sources.Scan.Names.size());
  s.KeptForEmptyInput = forecast.Plan.KeptForEmptyInput;
  // Only gone reports with a recorded page are listed as removed; those known only to the state
  // file are not.
  for (const std::string& name : forecast.Plan.Removed)
    if (sources.Record.PageOf(name)) s.Removed.push_back(name);
  for (TReportPlan& r : forecast.Plan.Reports) {
    if (r.Action == TReportAction::Keep) ++s.Unchanged;
    if (r.Action == TReportAction::Skip) s.Skipped.push_back({r.Name, r.Why, false});
    if (r.Action != TReportAction::Convert) continue;
    // Only reports to convert are screened; kept and skipped ones are not opened.
    const TScreenedReport screened = ScreenReport(disk, settings, r.Name, sources.Scan.NameProblem(r.Name));
    // A report is new to the run when the state file has no date for it or a different one.
    const bool news = sources.State.Date(r.Name) == nullptr || *sources.State.Date(r.Name) != ReportDateText(sources.Scan, r.Name);
    if (screened.Unreadable) {
      s.Skipped.push_back({r.Name, "could not be read (" + screened.Cause + "); it is read again next run", true});
    } else if (!screened.SkipReason.empty()) {
      s.Skipped.push_back({r.Name, screened.SkipReason, news && !settings.AllFiles});
    } else {
      ++s.Converted;
      continue;
    }
    // A report found to be none gets no page: the plan says so too.
    r.Action = TReportAction::Skip;
    // The reason is that of the skip just added.
    r.Why = s.Skipped.back().Reason;
  }
  return forecast;
}

// names caps how many report names are listed under each reason; 0 lists none.
std::vector<std::string> DescribePlan(const TRunPlan& plan, size_t names) {
  std::vector<std::string> lines;
  // Converted reports, by reason, in the order the reasons first come.
  std::vector<std::pair<std::string, std::vector<std::string>>> byWhy;
  for (const TReportPlan& r : plan.Reports) {
    if (r.Action != TReportAction::Convert) continue;
    // A linear search keeps the reasons in the order they first appear.
    auto found = std::find_if(byWhy.begin(), byWhy.end(), [&r](const auto& w) { return w.first == r.Why; });
    if (found == byWhy.end()) found = byWhy.insert(byWhy.end(), {r.Why, {}});
    found->second.push_back(r.Name);
  }
  for (const auto& [why, reports] : byWhy) {
    // "every report" is said only when every planned report shares this reason and there is more
    // than one: 40 of 40 give "convert every report (40)".
    const bool every = reports.size() == plan.Reports.size() && reports.size() > 1;
    lines.push_back("convert " + (every ? "every report (" + std::to_string(reports.size()) + ")"
                                        : std::to_string(reports.size()) + (reports.size() == 1 ? " report" : " reports")) +
                    ": " + why);
    if (names == 0) continue;
    for (size_t i = 0; i < reports.size() && i < names; ++i) lines.push_back("  " + reports[i]);
    // With 12 reports and names 10, ten names are listed and then "(and 2 more)".
    if (reports.size() > names) lines.push_back("  (and " + std::to_string(reports.size() - names) + " more)");
  }
  // The rereading line appears only when the stored lines are outdated and some group needs the
  // lists.
  if (!plan.LinesWhy.empty() && plan.ListsWanted())
    lines.push_back("read every report for the lists again: " + plan.LinesWhy);
  for (size_t g = 0; g < kOutputGroups; ++g) {
    const TGroupPlan& group = plan.Groups[g];
    const std::string text = GroupText(static_cast<TOutputGroup>(g));
    // A group that is not rebuilt is listed as kept only when it carries a reason, such as NOSOFT
    // or an empty report folder.
    if (group.Rebuild) lines.push_back("rebuild " + text + ": " + group.Why);
    else if (!group.Why.empty()) lines.push_back("keep " + text + ": " + group.Why);
  }
  return lines;
}
