#pragma once
// A small run for the section and S.M.A.R.T. tests: a temporary folder for
// report and reference files, templates filled in directly, a silent platform.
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

namespace sections_test {

class TSilentPlatform : public IPlatform {
 public:
  bool HasWindow() const override { return false; }
  void Run(const std::function<void()>& startTimer) override { startTimer(); }
  void CloseMainWindow() override {}
  void ProcessMessages() override {}
  void Pause(int) override {}
  void MessageBox(const std::string&) override {}
  bool ShowSetupDialog(TSetupFolders&) override { return false; }
  void ShowException(const std::string&) override {}
  void ProgressChanged(const TkvProgress&) override {}
};

// Templates whose lines show their role, the block number and every tag.
inline std::vector<std::string> NumberedSubList() {
  return {"H0 {<sNumber>} {<GroupName>}", "H1 {<sNumber>} {<GroupImg>}", "H2 {<sNumber>}",
          "R {<sNumber>}{<LineAttr>}|{<Line>}", "C {<sNumber>}"};
}
// Templates that show only what a block says: group titles, rows, titles.
inline std::vector<std::string> PlainSubList() { return {"", "G:{<GroupName>}", "", "R:{<Line>}", ""}; }
inline std::vector<std::string> PlainList() { return {"T:{<SectionName>}", "{<SectionData>}"}; }

class SectionsFixture : public ::testing::Test {
 protected:
  SectionsFixture() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Dir = ::testing::TempDir() + "varno_sections_" + info->test_suite_name() + "_" + info->name();
    std::filesystem::remove_all(Dir);
    ForceDirs(Dir);
    Settings.Matraz1 = "M1";
    Settings.Matraz2 = "M2";
    Settings.RefSMART = Dir + "/SMART";
    Log.SetFileName(Dir + "/varno_w.log");
    Run = std::make_unique<TRunState>(Settings, Log, ProcName, Platform, Progress);
    Run->SubListTemplate = TStringList(PlainSubList());
    Run->ListTemplate = TStringList(PlainList());
  }
  ~SectionsFixture() override {
    Run.reset();
    std::filesystem::remove_all(Dir);
  }

  // Writes an INI-syntax file (lines joined with CR LF) and returns its path.
  std::string WriteFile(const std::string& name, const std::vector<std::string>& lines) const {
    const std::string path = Dir + "/" + name;
    TStringList(lines).SaveToFile(path);
    return path;
  }

  void SetImages(const std::vector<std::string>& names) {
    Run->ImageNames = TStringList(names);
    Run->ImageNames.SetSorted(true);
  }

  // The page lines without the empty lines of the plain templates.
  std::vector<std::string> Page() const {
    std::vector<std::string> shown;
    for (const std::string& line : Run->OutHTML)
      if (!line.empty()) shown.push_back(line);
    return shown;
  }

  std::string Dir;
  TSettings Settings;
  TRunLog Log;
  std::string ProcName;
  TSilentPlatform Platform;
  TkvProgress Progress;
  std::unique_ptr<TRunState> Run;
};

}  // namespace sections_test
