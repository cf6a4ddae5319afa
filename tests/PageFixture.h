#pragma once
// A small run for the sort and summary page tests: settings pointing into a
// temporary folder, a log file there, a platform that only counts calls and a
// progress bar.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/RunLog.h"
#include "convert/RunState.h"
#include "platform/Platform.h"
#include "storage/Settings.h"
#include "storage/StringList.h"
#include "storage/kvFileUtils.h"
#include "widgets/kvProgress.h"

class TCountingPlatform : public IPlatform {
 public:
  int ProcessMessagesCalls = 0;
  std::vector<int> Pauses;

  bool HasWindow() const override { return false; }
  void Run(const std::function<void()>& startTimer) override { startTimer(); }
  void CloseMainWindow() override {}
  void ProcessMessages() override { ++ProcessMessagesCalls; }
  void Pause(int ms) override { Pauses.push_back(ms); }
  void MessageBox(const std::string&) override {}
  bool ShowSetupDialog(TSetupFolders&) override { return false; }
  void ShowException(const std::string&) override {}
  void ProgressChanged(const TkvProgress&) override {}
};

class PageFixture : public ::testing::Test {
 protected:
  PageFixture() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Dir = ::testing::TempDir() + "varno_pages_" + info->test_suite_name() + "_" + info->name();
    std::filesystem::remove_all(Dir);
    ForceDirs(Dir + "/configs");
    ForceDirs(Dir + "/templates");
    Settings.TestMode = 1;
    Settings.ConfigsDir = Dir + "/configs";
    Settings.TplSort = Tpl("sh_sort.txt");
    Settings.TplSortLine = Tpl("sh_sort_l.txt");
    for (int n = 6; n <= 10; ++n) Settings.TplSvod[n] = Tpl("sh_svod" + std::to_string(n) + ".txt");
    for (int k = 1; k <= 5; ++k) Settings.TplUSvod[k] = Tpl("sh_Usvod" + std::to_string(k) + ".txt");
    Log.SetFileName(Dir + "/varno_w.log");
    Progress.SetProgressColor(clBlue);
    Progress.SetColor(clWhite);
    Run = std::make_unique<TRunState>(Settings, Log, ProcName, Platform, Progress);
  }
  ~PageFixture() override {
    Run.reset();
    std::filesystem::remove_all(Dir);
  }

  std::string Tpl(const std::string& name) const { return Dir + "/templates/" + name; }

  void WriteTemplate(const std::string& name, const std::vector<std::string>& lines) const {
    TStringList(lines).SaveToFile(Tpl(name));
  }

  bool PageExists(const std::string& name) const { return FileExists(Settings.ConfigsDir + "/" + name); }

  std::vector<std::string> ReadPage(const std::string& name) const {
    TStringList page;
    page.LoadFromFile(Settings.ConfigsDir + "/" + name);
    return page.Lines();
  }

  std::string LogText() const {
    std::string text;
    ReadWholeFile(Dir + "/varno_w.log", text);
    return text;
  }

  static void Fill(TStringList& list, const std::vector<std::string>& lines) {
    for (const auto& l : lines) list.Add(l);
  }

  std::string Dir;
  TSettings Settings;
  TRunLog Log;
  std::string ProcName;
  TCountingPlatform Platform;
  TkvProgress Progress;
  std::unique_ptr<TRunState> Run;
};
