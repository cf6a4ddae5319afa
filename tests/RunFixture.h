#pragma once
// A whole conversion run in a temporary folder: input, output, templates and
// reference folders, hand-set settings, report files written byte for byte,
// and a platform that lets a test act between the steps of the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/RunLog.h"
#include "app/Version.h"
#include "app/RunView.h"
#include "convert/Conversion.h"
#include "page/IpAddress.h"
#include "page/RunInputs.h"
#include "page/RunLists.h"
#include "template/PageContext.h"
#include "storage/Errors.h"
#include "storage/Settings.h"
#include "storage/SettingsFile.h"
#include "storage/StringList.h"
#include "storage/kvFileUtils.h"
#include "tests/NullPlatform.h"
#include "widgets/kvProgress.h"
#include "tests/SystemSupport.h"

namespace run_test {

using Lines = std::vector<std::string>;

// "Компьютер " and "Неизвестен" in windows-1251.
inline const std::string kComputerWord = "\xCA\xEE\xEC\xEF\xFC\xFE\xF2\xE5\xF0 ";
inline const std::string kUnknownUser = "\xCD\xE5\xE8\xE7\xE2\xE5\xF1\xF2\xE5\xED";

// Header template: one line per value tag, so a test reads each value back.
inline const Lines& TagNames() {
  static const Lines names = {"aInvN",  "aInfo",     "aOS",     "aCompName", "aUser",     "aIP",      "aMB",
                              "aBIOS",  "aMemory",   "mMAC",    "mCPU",      "mVideo",    "mMonitor", "mHDD",
                              "mCDROM", "mNet",      "aTitle",  "aHDDtotal", "aRights",   "aCPUfreq", "CPUcolor",
                              "MEMcolor", "HDDcolor", "ScoreImg", "ScoreTxt", "aDate"};
  return names;
}

class RunFixture : public ::testing::Test {
 protected:
  RunFixture() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Dir = ::testing::TempDir() + "varno_run_" + info->test_suite_name() + "_" + info->name();
    Removal.Folder = Dir;
    std::error_code ignored;
    std::filesystem::remove_all(Dir, ignored);
    for (const char* sub : {"/input", "/www/configs", "/www/images", "/templates", "/base"}) ForceDirs(RealDisk(), Dir + sub);
    Log.SetFileName(Dir + "/varno_w.log");
    WriteDefaultTemplates();
    ResetSettings();
  }

  // Settings as ReadIni would leave them, pointing into the folder; no user
  // sorts, no subnets.
  void ResetSettings() {
    Settings = TSettings{};
    Settings.TestMode = 1;
    Settings.TemplatesDir = Dir + "/templates";
    Settings.BaseDir = Dir + "/base";
    Settings.FilesDir = Dir + "/input";
    Settings.WwwDir = Dir + "/www";
    std::string missing;  // the reference lists are written by the tests that use them
    DerivePaths(RealDisk(), Settings, missing);
    for (int k = 1; k <= 5; ++k) Settings.TplUSvod[k] = Tpl("sh_Usvod" + std::to_string(k) + ".txt");
  }

  void SetUserSort(int k, const std::string& section, const Lines& patterns) {
    Settings.UserSortSection[k] = section;
    Settings.UserSortLists[k] = TStringList(patterns);
  }

  void SetSubnets(const Lines& lines) {
    TStringList subnets(lines);
    NormaliseIpSubnets(subnets);
    Settings.IpSubnets = subnets;
  }

  // One conversion run as the main window starts it, with `workers` page
  // workers (0: the run's own thread builds every page).
  void Convert(int workers = 0) {
    TRunRequest request{Settings, RealDisk(), RealClock(), CreditProgram, SectionNames, StatePath(), Dir + "/varno_w.lock", workers, "", ""};
    TRunView view(Settings, Log, Progress, Platform);
    Summary = StartProcess(request, view);
  }

  // The same, for a run that must fail: the failure's class name, message
  // and step; nothing when the run did not fail.
  struct TFailure {
    std::string ClassName, Message, Step;
  };
  std::optional<TFailure> ConvertFailing(int workers = 0) {
    try {
      Convert(workers);
    } catch (const EVarnoError& e) {
      return TFailure{e.ClassName(), e.Message(), e.Step()};
    }
    return std::nullopt;
  }

  // The per-file pass without the rest of the run: the inputs as the run
  // loads them before the pass, the run's lists and the page context of the
  // run's own thread.
  void BeginPass() {
    In = std::make_unique<TRunInputs>(Settings, RealDisk(), RealClock());
    In->Credit = CreditProgram;
    LoadPageInputs(*In, SectionNames);
    Lists = std::make_unique<TRunLists>();
    Page = std::make_unique<TPageContext>(ProcName, Settings.TestMode > 0);
  }
  // The distinct lists as the pages get them: sorted.
  Lines SortedLines(TDistinctLines& list) const {
    list.Sort();
    return list.Lines().Lines();
  }
  Lines Titles() const { return SortedLines(Lists->SoftTitles); }
  Lines Items(int k) const { return SortedLines(Lists->UserSortItems[k]); }

  std::string Tpl(const std::string& name) const { return Dir + "/templates/" + name; }
  std::string InputPath(const std::string& name) const { return Dir + "/input/" + name; }
  std::string PagePath(const std::string& name) const { return Dir + "/www/configs/" + name; }
  std::string StatePath() const { return Dir + "/varno_w.files"; }

  void WriteTemplate(const std::string& name, const Lines& lines) const {
    TStringList(lines).SaveToFile(RealDisk(), Tpl(name), false);
  }

  // Writes bytes exactly as given (reports are windows-1251 text).
  static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  void WriteReport(const std::string& name, const std::string& text) const { WriteBytes(InputPath(name), text); }

  // Moves a file's last-write time by a number of seconds, contents unchanged.
  static void ShiftMtime(const std::string& path, int seconds) {
    const auto t = std::filesystem::last_write_time(path);
    std::filesystem::last_write_time(path, t + std::chrono::seconds(seconds));
  }

  static std::string ReadBytes(const std::string& path) {
    std::string text;
    ReadWholeFile(RealDisk(), path, text);
    return text;
  }
  std::string LogText() const { return ReadBytes(Dir + "/varno_w.log"); }

  bool PageExists(const std::string& name) const { return FileExists(RealDisk(), PagePath(name)); }
  Lines PageLines(const std::string& name) const {
    TStringList page;
    page.LoadFromFile(RealDisk(), PagePath(name));
    return page.Lines();
  }
  // The value a header line "name=value" of the page shows.
  std::string PageValue(const std::string& page, const std::string& tag) const {
    for (const auto& line : PageLines(page))
      if (line.rfind(tag + "=", 0) == 0) return line.substr(tag.size() + 1);
    ADD_FAILURE() << "no " << tag << " in " << page;
    return {};
  }
  Lines ConfigFiles() const {
    Lines names;
    for (const auto& e : ListFiles(RealDisk(), Dir + "/www/configs")) names.push_back(e.name);
    return names;
  }

  TFolderRemoval Removal;  // after everything below
  std::string Dir;
  TSettings Settings;
  TStringList SectionNames;
  TRunLog Log{RealDisk(), RealClock()};
  TNullPlatform Platform;
  TkvProgress Progress;
  TRunSummary Summary;  // of the last run that ended
  std::string ProcName = "StartProcess";
  std::unique_ptr<TRunInputs> In;
  std::unique_ptr<TRunLists> Lists;
  std::unique_ptr<TPageContext> Page;

 private:
  void WriteDefaultTemplates() const {
    Lines start = {"<html>", "{<Unknown>} stays"};
    for (const auto& name : TagNames()) start.push_back(name + "={<" + name + ">}");
    WriteTemplate("sh_start.txt", start);
    WriteTemplate("sh_list.txt", {"T:{<SectionName>}", "{<SectionData>}"});
    WriteTemplate("sh_sublist.txt", {"", "G:{<GroupName>}", "", "R:{<Line>}", ""});
    WriteTemplate("sh_end.txt", {"N:{<sNumber>} F:{<FileName>}", "{<Sign>}"});
    WriteTemplate("sh_sort.txt", {"<h1>{<SortName>}</h1>", "{<SortData>}<a href={<FileName>}.htm>{<SortText>}</a>"});
    WriteTemplate("sh_sort_l.txt", {"H {<SortText>}", "", "", "<a href={<FileName>}.htm>{<SubSortText>}</a>", "F"});
    const Lines page = {"<h1>{<aSum>}</h1>", "{<SortData>}"};
    const Lines line = {"G {<F2>}", "", "", "", "<a href={<F3>}.htm>{<F1>}</a>", "E"};
    for (int n = 6; n <= 10; ++n) {
      WriteTemplate("sh_svod" + std::to_string(n) + ".txt", page);
      WriteTemplate("sh_svod" + std::to_string(n) + "_l.txt", line);
    }
    for (int k = 1; k <= 5; ++k) {
      WriteTemplate("sh_Usvod" + std::to_string(k) + ".txt", page);
      WriteTemplate("sh_Usvod" + std::to_string(k) + "_l.txt", {"G {<F2>}", "", "", "", "{<F1>}", "E"});
    }
  }
};

// Report text from lines joined by CR LF.
inline std::string Report(const Lines& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

}  // namespace run_test
