#pragma once
// A small run for the section and S.M.A.R.T. tests: a temporary folder for
// report and reference files, templates filled in directly, a silent platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "storage/Settings.h"
#include "template/PageContext.h"
#include "template/Sections.h"
#include "storage/StringList.h"
#include "storage/kvFileUtils.h"
#include "tests/SystemSupport.h"

namespace sections_test {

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
    Removal.Folder = Dir;
    std::error_code ignored;
    std::filesystem::remove_all(Dir, ignored);
    ForceDirs(RealDisk(), Dir);
    In.RowColorOdd = "M1";
    In.RowColorEven = "M2";
    In.SubListTemplate = TStringList(PlainSubList());
    In.ListTemplate = TStringList(PlainList());
  }

  std::string SmartPath() const { return Dir + "/SMART"; }

  // Writes an INI-syntax file (lines joined with CR LF) and returns its path.
  std::string WriteFile(const std::string& name, const std::vector<std::string>& lines) const {
    const std::string path = Dir + "/" + name;
    TStringList(lines).SaveToFile(RealDisk(), path);
    return path;
  }

  void SetImages(const std::vector<std::string>& names) {
    In.ImageNames = TStringList(names);
    In.ImageNames.SetSorted(true);
  }

  // The page's lines as its file holds them, without the empty lines of the
  // plain templates.
  std::vector<std::string> Page() const {
    TStringList lines;
    lines.SetText(Ctx.OutHTML.Text());
    std::vector<std::string> shown;
    for (const std::string& line : lines)
      if (!line.empty()) shown.push_back(line);
    return shown;
  }

  TFolderRemoval Removal;  // after everything below
  std::string Dir;
  TSectionInputs In;
  std::string ProcName;
  TPageContext Ctx{ProcName, false};
};

}  // namespace sections_test
