#include "app/Check.h"

#include <iomanip>
#include <iostream>
#include <sstream>

#include "app/CommandLine.h"
#include "app/SetupForm.h"
#include "app/Version.h"
#include "app/Version.h"
#include "convert/RunPlan.h"
#include "page/IpAddress.h"
#include "platform/Disk.h"
#include "platform/Headless.h"
#include "platform/Platform.h"
#include "storage/Errors.h"
#include "storage/Settings.h"
#include "storage/kvFileUtils.h"
#include "storage/kvStrUtils.h"

namespace {

// Skipped and removed reports are named up to this many each; a shared
// folder with thousands of strays should not flood the terminal.
constexpr size_t kNamesShown = 20;

std::string WithoutTrailingSlash(std::string folder) {
  if (folder.size() > 1 && IsPathSeparator(folder.back())) folder.pop_back();
  return folder;
}

std::string Plural(size_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

class TSetupCheck {
 public:
  TSetupCheck(IDisk& disk, const IClock& clock, const std::string& exePath, bool allNames, std::ostream& out,
              std::ostream& err)
      : disk_(disk),
        clock_(clock),
        allNames_(allNames),
        exePath_(exePath),
        settingsPath_(ChangeFileExt(exePath, ".ini")),
        statePath_(ChangeFileExt(exePath, ".files")),
        out_(out),
        err_(err) {}

  int Run(const std::vector<std::string>& words) {
    ApplyCommandWords(words, settings_);
    if (ReadSettings()) {
      const bool reportsReadable = CheckFolders();
      if (reportsReadable) ForecastTheRun();
    }
    if (problems_ == 0) {
      out_ << "varno_w --check: a run would work\n";
      return 0;
    }
    err_ << "varno_w --check: " << Plural(problems_, "problem", "problems") << ": a run would not work\n";
    return 2;
  }

 private:
  // "label:" and the text in a column; a line without a label goes on the
  // one before.
  void Fact(const std::string& label, const std::string& text) {
    out_ << std::left << std::setw(18) << (label.empty() ? label : label + ":") << text << '\n';
  }
  void Problem(const std::string& text) {
    err_ << "varno_w: " << text << '\n';
    ++problems_;
  }

  // The settings as a run reads them (the setup dialog's defaults, then the
  // file). False when there are none to go on with.
  bool ReadSettings() {
    if (!FileExists(disk_, settingsPath_) && !DirExists(disk_, settingsPath_)) {
      Problem("no settings file " + settingsPath_ + ": start varno_w once without --check to write it");
      return false;
    }
    // The message of a missing file is listed below, a line per file.
    std::ostringstream messages;
    THeadlessPlatform quiet(std::cin, messages, /*interactive=*/false, /*progressFd=*/-1);
    TSetupForm setup(disk_, settings_, quiet, exePath_);
    setup.FormCreate();
    try {
      setup.ReadIni();
    } catch (const EVarnoError& e) {
      Problem(e.Message());
      return false;
    }
    // The subnets as a run takes them.
    if (settings_.IpSubnets) NormaliseIpSubnets(*settings_.IpSubnets);
    const std::string version = Trim(settings_.IniVersion);
    Fact("settings", settingsPath_ + (version.empty() ? " (no version)" : " (" + version + ")"));
    if (version != Trim(ProgramVersion)) {
      Problem("the settings file was written by " + (version.empty() ? "no version" : "version " + version) +
              " and this is " + Trim(ProgramVersion) +
              ": a run would convert nothing and show the setup again (check the settings and run again)");
    }
    Fact("templates", settings_.TemplatesDir);
    Fact("reference lists", settings_.BaseDir);
    std::istringstream missing(setup.BadConfigList);
    for (std::string path; std::getline(missing, path);) {
      if (!path.empty() && path.back() == '\r') path.pop_back();
      if (!path.empty()) Problem("missing file " + path);
    }
    Fact("log", settings_.TestMode > 0 ? ChangeFileExt(exePath_, ".log")
                                      : "off ([HIDDEN] TestMode is 0)");
    return true;
  }

  // The folders the run reads and writes. True when the reports can be read.
  bool CheckFolders() {
    const std::string& input = settings_.InputDir;
    const bool readable = FolderReadable(disk_, input);
    if (readable) {
      Fact("reports", input);
    } else {
      // A relative folder is also named as resolved from where the program was started.
      const std::string resolved = AbsolutePath(disk_, input);
      Problem("the report folder " + input + (resolved == input ? "" : " (" + resolved + ")") +
              " cannot be read: " + disk_.FailureReason() +
              "; mount or create it, or correct Kestrin_files in [FOLDERS]");
    }
    const std::string& pages = settings_.ConfigsDir;
    if (FolderWritable(disk_, pages)) {
      Fact("pages", pages);
    } else {
      const std::string reason = disk_.FailureReason();
      Problem("no page can be written to " + pages + ": " + reason +
              (DirExists(disk_, pages) ? "" : "; create the folder"));
    }
    CheckSiteRoot();
    const std::string home = WithoutTrailingSlash(ExtractFilePath(exePath_));
    if (!FolderWritable(disk_, home)) {
      Problem("the program's folder " + home + " is not writable: " + disk_.FailureReason() +
              "; the state file, the lock and the log are kept there");
    }
    return readable;
  }

  // The pages link the site's own files in the folder above them: without
  // them a site has no index, no pictures, no filter box and a search page
  // that finds nothing, however well the run goes.
  void CheckSiteRoot() {
    const std::string root = AddBackslash(WithoutTrailingSlash(settings_.WwwDir));
    std::vector<std::string> missing;
    for (const char* file : {"index.htm", "favicon.ico", "filter.js", "search.js"}) {
      if (!FileExists(disk_, root + file)) missing.push_back(file);
    }
    if (!DirExists(disk_, root + "images")) missing.push_back("images/");
    if (missing.empty()) return;
    std::string names;
    for (size_t i = 0; i < missing.size(); ++i)
      names += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
    Problem("the site's root " + WithoutTrailingSlash(settings_.WwwDir) + " lacks " + names +
            ", which its pages link: copy the bundled site root (data/www) there");
  }

  void ForecastTheRun() {
    TRunForecast forecast;
    TStringList sectionNames;
    try {
      {
        std::ostringstream messages;
        THeadlessPlatform quiet(std::cin, messages, /*interactive=*/false, /*progressFd=*/-1);
        TSettings copy = settings_;
        TSetupForm(disk_, copy, quiet, exePath_).ReadSection(sectionNames);
      }
      forecast = ForecastRun(disk_, clock_, settings_, CreditProgram, sectionNames, statePath_,
                             ChangeFileExt(exePath_, ".manifest"));
    } catch (const EVarnoError& e) {
      Problem(e.Message());
      return;
    }
    const TRunSummary& s = forecast.Summary;
    Fact("state file", FileExists(disk_, statePath_) ? statePath_ : statePath_ + " (none yet: every report is new)");
    Fact("report files", std::to_string(s.Reports) + (settings_.AllFiles ? " (ALLFILES: all converted)" : ""));
    Fact("a run would", "convert " + std::to_string(s.Converted) + ", leave " + std::to_string(s.Unchanged) +
                            " unchanged, skip " + std::to_string(s.Skipped.size()) + ", remove " +
                            Plural(s.Removed.size(), "page", "pages"));
    const size_t shown = allNames_ ? SIZE_MAX : kNamesShown;
    size_t count = 0;
    for (const TSkippedReport& skipped : s.Skipped) {
      if (count++ == shown) break;
      out_ << "  skip " << VisibleText(skipped.Name) << ": " << VisibleText(skipped.Reason) << '\n';
    }
    if (s.Skipped.size() > shown) out_ << "  (and " << s.Skipped.size() - shown << " more skipped)\n";
    count = 0;
    for (const std::string& name : s.Removed) {
      if (count++ == shown) break;
      out_ << "  remove the page of " << VisibleText(name) << ": its report file is gone\n";
    }
    if (s.Removed.size() > shown) out_ << "  (and " << s.Removed.size() - shown << " more removed)\n";
    if (s.KeptForEmptyInput > 0) {
      out_ << "  keep the site of " << Plural(s.KeptForEmptyInput, "report", "reports")
           << ": the report folder is empty (a share that is not mounted?)\n";
    }
    // The plan, as the run would carry it out.
    const std::vector<std::string> plan = DescribePlan(forecast.Plan, shown);
    if (plan.empty()) Fact("the plan", "nothing to build");
    for (size_t i = 0; i < plan.size(); ++i) Fact(i == 0 ? "the plan" : "", VisibleText(plan[i]));
  }

  IDisk& disk_;
  const IClock& clock_;
  const bool allNames_;  // every name, not only the first ones
  const std::string exePath_;
  const std::string settingsPath_;
  const std::string statePath_;
  std::ostream& out_;
  std::ostream& err_;
  TSettings settings_;
  size_t problems_ = 0;
};

}  // namespace

int CheckSetup(IDisk& disk, const IClock& clock, const std::string& exePath, const std::vector<std::string>& words,
               bool allNames, std::ostream& out, std::ostream& err) {
  return TSetupCheck(disk, clock, exePath, allNames, out, err).Run(words);
}
