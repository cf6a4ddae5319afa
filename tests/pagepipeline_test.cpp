// Computer pages built by page workers: the same bytes as pages built one
// after the other, and a failed page reported as the run would have met it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
  static constexpr int kReports = 40;

  PagePipelineTest() {
    SectionNames.Add("Hardware");
    SectionNames.Add("Windows_Soft");
    for (int n = 1; n <= kReports; ++n) WriteReport(Name(n), Report(ComputerReport(n)));
  }

  // Every page of the site, its name and its lines, the credit line's time
  // taken out.
  Lines Site() const {
    Lines site;
    for (const auto& name : ConfigFiles()) {
      site.push_back("== " + name);
      for (const auto& line : PageLines(name)) site.push_back(line.substr(0, line.find("Created ")));
    }
    return site;
  }

  void StartAfresh() {
    for (const auto& page : ConfigFiles()) std::filesystem::remove_all(PagePath(page));
    std::filesystem::remove(StatePath());
  }
};

TEST_F(PagePipelineTest, WorkersWriteTheSiteThisThreadWould) {
  Convert(0);
  const Lines oneByOne = Site();
  ASSERT_GT(oneByOne.size(), static_cast<size_t>(kReports));
  StartAfresh();
  Convert(2);
  EXPECT_EQ(Site(), oneByOne);
}

// Two pages cannot be written (a folder stands at their paths). The run
// reports the earlier one, with the step a run without workers names, and
// no page after it in file order is written; the pages before it are.
TEST_F(PagePipelineTest, TheFirstFailedPageInFileOrderStopsTheRunAsWithoutWorkers) {
  for (int testMode : {1, 0}) {
    SCOPED_TRACE(testMode);
    Settings.TestMode = testMode;
    std::optional<TFailure> expected;
    for (int workers : {0, 2}) {
      SCOPED_TRACE(workers);
      StartAfresh();
      ForceDirs(RealDisk(), PagePath(Name(5) + ".htm"));
      ForceDirs(RealDisk(), PagePath(Name(9) + ".htm"));
      const std::optional<TFailure> failure = ConvertFailing(workers);
      ASSERT_TRUE(failure) << "a page that cannot be written must fail the run";
      EXPECT_EQ(failure->ClassName, "EFCreateError");
      EXPECT_NE(failure->Message.find(Name(5) + ".htm"), std::string::npos) << failure->Message;
      if (testMode > 0) {
        EXPECT_EQ(failure->Step.rfind("ProcessFile(" + Name(5) + "),step", 0), 0u) << failure->Step;
      } else {
        EXPECT_EQ(failure->Step, "StartProcess");
      }
      if (expected) {
        EXPECT_EQ(failure->Step, expected->Step);
      }
      expected = failure;
      for (int n = 1; n < 5; ++n) EXPECT_TRUE(PageExists(Name(n) + ".htm")) << n;
      for (int n = 6; n <= kReports; ++n) EXPECT_FALSE(PageExists(Name(n) + ".htm")) << n;
    }
  }
}

}  // namespace
}  // namespace run_test
