#include "app/Check.h"

#include <iomanip>
#include <iostream>
#include <sstream>

#include "app/CommandLine.h"
#include "app/SetupForm.h"
#include "app/Version.h"
#include "convert/RunForecast.h"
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
  TSetupCheck(const std::string& exePath, std::ostream& out, std::ostream& err)
      : exePath_(exePath),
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
  void Fact(const std::string& label, const std::string& text) {
    out_ << std::left << std::setw(18) << (label + ":") << text << '\n';
  }
  void Problem(const std::string& text) {
    err_ << "varno_w: " << text << '\n';
    ++problems_;
  }

  // The settings as a run reads them (the setup dialog's defaults, then the
  // file). False when there are none to go on with.
  bool ReadSettings() {
    if (!FileExists(settingsPath_) && !DirExists(settingsPath_)) {
      Problem("no settings file " + settingsPath_ + ": start varno_w once without --check to write it");
      return false;
    }
    // The message of a missing file is listed below, a line per file.
    std::ostringstream messages;
    THeadlessPlatform quiet(std::cin, messages, /*interactive=*/false, /*progressFd=*/-1);
    TSetupForm setup(settings_, quiet, exePath_);
    setup.FormCreate();
    try {
      setup.ReadIni();
    } catch (const EVarnoError& e) {
      Problem(e.Message());
      return false;
    }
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
    const bool readable = FolderReadable(input);
    if (readable) {
      Fact("reports", input);
    } else {
      // A relative folder is also named as resolved from where the program was started.
      const std::string resolved = AbsolutePath(input);
      Problem("the report folder " + input + (resolved == input ? "" : " (" + resolved + ")") +
              " cannot be read: " + RealDisk().FailureReason() +
              "; mount or create it, or correct Kestrin_files in [FOLDERS]");
    }
    const std::string& pages = settings_.ConfigsDir;
    if (FolderWritable(pages)) {
      Fact("pages", pages);
    } else {
      const std::string reason = RealDisk().FailureReason();
      Problem("no page can be written to " + pages + ": " + reason +
              (DirExists(pages) ? "" : "; create the folder"));
    }
    CheckSiteRoot();
    const std::string home = WithoutTrailingSlash(ExtractFilePath(exePath_));
    if (!FolderWritable(home)) {
      Problem("the program's folder " + home + " is not writable: " + RealDisk().FailureReason() +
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
      if (!FileExists(root + file)) missing.push_back(file);
    }
    if (!DirExists(root + "images")) missing.push_back("images/");
    if (missing.empty()) return;
    std::string names;
    for (size_t i = 0; i < missing.size(); ++i)
      names += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
    Problem("the site's root " + WithoutTrailingSlash(settings_.WwwDir) + " lacks " + names +
            ", which its pages link: copy the bundled site root (data/www) there");
  }

  void ForecastTheRun() {
    TRunSummary forecast;
    try {
      forecast = ForecastRun(settings_, statePath_);
    } catch (const EVarnoError& e) {
      Problem(e.Message());
      return;
    }
    Fact("state file", FileExists(statePath_) ? statePath_ : statePath_ + " (none yet: every report is new)");
    Fact("report files", std::to_string(forecast.Reports) + (settings_.AllFiles ? " (ALLFILES: all converted)" : ""));
    Fact("a run would", "convert " + std::to_string(forecast.Converted) + ", leave " +
                            std::to_string(forecast.Unchanged) + " unchanged, skip " +
                            std::to_string(forecast.Skipped.size()) + ", remove " +
                            Plural(forecast.Removed.size(), "page", "pages"));
    size_t shown = 0;
    for (const TSkippedReport& s : forecast.Skipped) {
      if (shown++ == kNamesShown) break;
      out_ << "  skip " << s.Name << ": " << s.Reason << '\n';
    }
    if (forecast.Skipped.size() > kNamesShown)
      out_ << "  (and " << forecast.Skipped.size() - kNamesShown << " more skipped)\n";
    shown = 0;
    for (const std::string& name : forecast.Removed) {
      if (shown++ == kNamesShown) break;
      out_ << "  remove the page of " << name << ": its report file is gone\n";
    }
    if (forecast.Removed.size() > kNamesShown)
      out_ << "  (and " << forecast.Removed.size() - kNamesShown << " more removed)\n";
    if (forecast.KeptForEmptyInput > 0) {
      out_ << "  keep the site of " << Plural(forecast.KeptForEmptyInput, "report", "reports")
           << ": the report folder is empty (a share that is not mounted?)\n";
    }
  }

  const std::string exePath_;
  const std::string settingsPath_;
  const std::string statePath_;
  std::ostream& out_;
  std::ostream& err_;
  TSettings settings_;
  size_t problems_ = 0;
};

}  // namespace

int CheckSetup(const std::string& exePath, const std::vector<std::string>& words, std::ostream& out,
               std::ostream& err) {
  return TSetupCheck(exePath, out, err).Run(words);
}
