#pragma once
// A small run for the sort and summary page tests: settings pointing into a
// temporary folder, the run's lists filled by the test, a log file there, the
// tests' platform and a progress bar.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/RunLog.h"
#include "app/Version.h"
#include "app/RunView.h"
#include "convert/SortPages.h"
#include "page/RunLists.h"
#include "storage/Settings.h"
#include "storage/StringList.h"
#include "storage/kvFileUtils.h"
#include "tests/NullPlatform.h"
#include "widgets/kvProgress.h"
#include "tests/SystemSupport.h"

class PageFixture : public ::testing::Test {
 protected:
  PageFixture() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Dir = ::testing::TempDir() + "varno_pages_" + info->test_suite_name() + "_" + info->name();
    Removal.Folder = Dir;
    std::error_code ignored;
    std::filesystem::remove_all(Dir, ignored);
    ForceDirs(RealDisk(), Dir + "/configs");
    ForceDirs(RealDisk(), Dir + "/templates");
    Settings.TestMode = 1;
    Settings.ConfigsDir = Dir + "/configs";
    Settings.TplSort = Tpl("sh_sort.txt");
    Settings.TplSortLine = Tpl("sh_sort_l.txt");
    for (int n = 6; n <= 10; ++n) Settings.TplSvod[n] = Tpl("sh_svod" + std::to_string(n) + ".txt");
    for (int k = 1; k <= 5; ++k) Settings.TplUSvod[k] = Tpl("sh_Usvod" + std::to_string(k) + ".txt");
    Log.SetFileName(Dir + "/varno_w.log");
    Progress.SetProgressColor(clBlue);
    Progress.SetColor(clWhite);
  }

  // Makes the pages of one phase (SortPages, SummaryPages, UserSummaryPages)
  // from Lists as the run does after its pass over inputFiles reports.
  void Make(void (*phase)(TListPagesRun&), int inputFiles = 1) {
    Lists.EndPass();
    TRunView view(Settings, Log, Progress, Platform);
    TProducedFiles produced;
    TListPagesRun run(Settings, RealDisk(), RealClock(), CreditProgram, Lists, view, ProcName, inputFiles, produced);
    phase(run);
  }

  std::string Tpl(const std::string& name) const { return Dir + "/templates/" + name; }

  void WriteTemplate(const std::string& name, const std::vector<std::string>& lines) const {
    TStringList(lines).SaveToFile(RealDisk(), Tpl(name));
  }

  bool PageExists(const std::string& name) const { return FileExists(RealDisk(), Settings.ConfigsDir + "/" + name); }

  std::vector<std::string> ReadPage(const std::string& name) const {
    TStringList page;
    page.LoadFromFile(RealDisk(), Settings.ConfigsDir + "/" + name);
    return page.Lines();
  }

  std::string LogText() const {
    std::string text;
    ReadWholeFile(RealDisk(), Dir + "/varno_w.log", text);
    return text;
  }

  static void Fill(TStringList& list, const std::vector<std::string>& lines) {
    for (const auto& l : lines) list.Add(l);
  }

  TFolderRemoval Removal;  // after everything below
  std::string Dir;
  TSettings Settings;
  TRunLog Log{RealDisk(), RealClock()};
  std::string ProcName;
  TNullPlatform Platform;
  TkvProgress Progress;
  TRunLists Lists;
};
