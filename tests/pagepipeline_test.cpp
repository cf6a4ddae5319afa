// Computer pages built by page workers: the same bytes as pages built one
// after the other, and a failed page reported as the run would have met it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "convert/PagePipeline.h"
#include "page/PageBuilder.h"
#include "storage/Errors.h"
#include "storage/kvIniFile.h"
#include "tests/RunFixture.h"

namespace run_test {
namespace {

Lines ComputerReport(int n) {
  const std::string id = std::to_string(n);
  Lines lines = {"[Info]",
                 "Computer_Name=PC" + id,
                 "MAC_Addr=00E04C1234" + std::to_string(10 + n),
                 "IP_Addr=10.0.0." + id,
                 "Record_Date=1.2.2003",
                 "[Computer]",
                 "Drive_C=C: 40 GB <NTFS>",
                 "Drive_D=D: " + id + " GB",
                 "[Hardware]",
                 "CPU=P4 " + id,
                 "Board=Board | " + id,
                 "[Windows_Soft]"};
  for (int i = 0; i <= n; ++i) lines.push_back("Win_Soft_" + std::to_string(i) + "=Program " + std::to_string(i));
  return lines;
}

std::string Name(int n) { return "pc" + std::string(n < 10 ? "0" : "") + std::to_string(n); }

class PagePipelineTest : public RunFixture {
 protected:
  static constexpr int kReports = 12;

  PagePipelineTest() {
    SectionNames.Add("Hardware");
    SectionNames.Add("Windows_Soft");
    for (int n = 1; n <= kReports; ++n) WriteReport(Name(n), Report(ComputerReport(n)));
  }

  std::unique_ptr<TkvIniFile> Open(int n) const { return std::make_unique<TkvIniFile>(InputPath(Name(n)), true); }

  // Every page without its last line, which carries the time of writing.
  Lines Pages() const {
    Lines pages;
    for (int n = 1; n <= kReports; ++n) {
      Lines lines = PageLines(Name(n) + ".htm");
      lines.pop_back();
      for (const auto& line : lines) pages.push_back(line);
    }
    return pages;
  }

  // Hands every report to two page workers and waits for their pages.
  void BuildWithWorkers() {
    NewRun().PageWorkers = 2;
    for (int n = 1; n <= kReports; ++n) ProcessFlie(*Run, Name(n), Open(n));
    ASSERT_TRUE(Run->Pages);
    Run->Pages->Finish();
  }
};

TEST_F(PagePipelineTest, WorkersWriteThePagesThisThreadWould) {
  NewRun();
  for (int n = 1; n <= kReports; ++n) {
    const auto report = Open(n);
    ProcessFlie(*Run, Name(n), *report);
  }
  const Lines oneByOne = Pages();
  const Lines listLines = Run->SortLists[1].Lines();
  ASSERT_FALSE(oneByOne.empty());
  for (const auto& page : ConfigFiles()) std::filesystem::remove(PagePath(page));

  BuildWithWorkers();
  EXPECT_EQ(Pages(), oneByOne);
  EXPECT_EQ(Run->SortLists[1].Lines(), listLines);
  EXPECT_TRUE(Run->AnyFileChanged);
}

// Two pages cannot be written (a folder stands at their paths). The run
// learns of the earlier one, with its step, whichever worker failed first,
// and the pages before it are written.
TEST_F(PagePipelineTest, TheFirstFailedPageInFileOrderStopsTheRun) {
  ForceDirs(PagePath(Name(5) + ".htm"));
  ForceDirs(PagePath(Name(9) + ".htm"));
  try {
    BuildWithWorkers();
    FAIL() << "a page that cannot be written must fail the run";
  } catch (const EVarnoError& e) {
    EXPECT_EQ(e.ClassName(), "EFCreateError");
    EXPECT_NE(e.Message().find(Name(5) + ".htm"), std::string::npos) << e.Message();
    EXPECT_NE(ProcName.find("ProcessFile(" + Name(5) + ")"), std::string::npos) << ProcName;
  }
  Run->Pages.reset();
  for (int n = 1; n < 5; ++n) EXPECT_TRUE(PageExists(Name(n) + ".htm")) << n;
}

}  // namespace
}  // namespace run_test
