/*
 * Checks RunUserSorts, which matches a computer's report values against the patterns of numbered
 * user sorts and files the matches. SetUserSort sets up each sort as a report section with a
 * pattern list. Sort writes one report, opens it as a TkvIniFile and runs the sorts for one
 * computer line. The results are read back three ways: Items(n) lists a sort's items,
 * Lists->UserSortComputers[n] holds the lines of computers with a match, and
 * Lists->UserSortComputerItems[n] holds each such computer's items in report order, one entry per
 * line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page/UserSorts.h"
#include "storage/kvIniFile.h"
#include "tests/RunFixture.h"

namespace run_test {
namespace {

const std::string kPrinterShare = "Printer \\\\";  // the stem: "Printer " and two backslashes

class UserSortsTest : public RunFixture {
 protected:
  // Runs the user sorts of one computer whose report holds the given lines.
  void Sort(const std::string& computerLine, const Lines& report) {
    // BeginPass runs only on the first call, so several Sort calls in one test add to the same
    // lists.
    if (!In) BeginPass();
    WriteReport("r", Report(report));
    TkvIniFile doc(RealDisk(), InputPath("r"), true);
    RunUserSorts(*In, *Lists, *Page, doc, computerLine);
  }
};

TEST_F(UserSortsTest, PrintersOfTheBuiltInPatterns) {
  SetUserSort(1, "Windows_Devices", {kPrinterShare, "Printer IP_"});
  Sort("pc1|", {"[Windows_Devices]", "Device_0=Printer \\\\srv\\HP LaserJet 4", "Device_1=Printer IP_10.0.0.9",
                "Device_2=printer \\\\srv\\lower", "Device_3=Printer \\\\srv\\Old (Disabl.)",
                "Device_4=Printer \\\\srv\\HP LaserJet 5", "Device_5=Scanner"});

  // A stem followed by more text keeps the value up to its first blank, so both LaserJet values
  // give this item. The lower-case value and the "(Disabl.)" value give none.
  const std::string share = "Printer \\\\srv\\HP";
  EXPECT_EQ(Items(1), (Lines{share, "Printer IP_"}));
  // One computer line, with every match in report order (an item met twice
  // is there twice).
  EXPECT_EQ(Lists->UserSortComputers[1].Lines(), Lines{"pc1|"});
  ASSERT_EQ(Lists->UserSortComputerItems[1].size(), 1u);
  EXPECT_EQ(Lists->UserSortComputerItems[1][0], (Lines{share, "Printer IP_", share}));
}

TEST_F(UserSortsTest, SystemsOfTheBuiltInPatterns) {
  SetUserSort(2, "Info", {"Windows 2000", "Windows XP", "Windows 7", "Windows"});
  Sort("a|", {"[Info]", "Computer_Name=WS-01", "System=Windows XP Professional", "Param_1=Windows 7 Ultimate",
              "Param_2=WindowsServer 2019", "Param_3=Windows", "MAC_Addr=00E04C123456"});
  // "WindowsServer 2019" runs past the stem "Windows" up to the blank and gives "WindowsServer".
  // "Windows XP Professional" gives "Windows XP", the first pattern in the list that fits.
  EXPECT_EQ(Lists->UserSortComputerItems[2][0], (Lines{"Windows XP", "Windows 7", "WindowsServer", "Windows"}));
}

TEST_F(UserSortsTest, WordAndPrefixPatterns) {
  const struct {
    Lines patterns;
    std::string value;
    std::string item;  // empty: no item
  } cases[] = {
      {{"HP*"}, "HP LaserJet 4", "HP LaserJet 4"},
      {{"HP"}, "HP LaserJet 4", "HP"},
      {{"HP"}, "HPLaserJet 4", "HPLaserJet"},
      {{"HP"}, "HPLaserJet", "HP"},  // no blank after the stem: the stem alone
      {{"HP"}, "hp LaserJet", ""},   // letter case counts
      {{"Canon", "HP*", "HP"}, "HP 1", "HP 1"},  // the first matching pattern wins
      {{"HP", "HP*"}, "HP 1", "HP"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Settings are reset and a new pass is begun for each case, so the previous case's patterns
    // and lists are gone.
    ResetSettings();
    SetUserSort(3, "Devices", c.patterns);
    BeginPass();
    Sort("pc|", {"[Devices]", "D=" + c.value});
    const Lines expected = c.item.empty() ? Lines{} : Lines{c.item};
    EXPECT_EQ(Items(3), expected) << "case " << n;
    EXPECT_EQ(Lists->UserSortComputers[3].Count(), c.item.empty() ? 0 : 1) << "case " << n;
    ++n;
  }
}

TEST_F(UserSortsTest, StarTakesEveryEnabledValueWholeWithoutTheFirstCharacterTest) {
  SetUserSort(4, "Programs", {"*"});
  Sort("pc|", {"[Programs]", "a=zeta", "b=", "c=x (Disabl.)", "d=7zip=19"});
  // "*" takes values whole: the empty value and "7zip=19", with its second '=', both count, while
  // the "(Disabl.)" value is left out.
  EXPECT_EQ(Items(4), (Lines{"", "7zip=19", "zeta"}));
  EXPECT_EQ(Lists->UserSortComputerItems[4][0], (Lines{"zeta", "", "7zip=19"}));
}

TEST_F(UserSortsTest, FirstCharacterFilterIsSharedByAllSorts) {
  // "*x" is a prefix pattern with an empty stem, but not the lone "*": values
  // must pass the first-character test, which the patterns of sort 2 widen.
  SetUserSort(1, "Devices", {"*x"});
  SetUserSort(2, "Info", {"Apple"});
  // Only "Apple pie" passes the shared test, because sort 2 has a pattern starting with 'A'.
  // "Banana" under [Info] still matches nothing in sort 2.
  Sort("pc|", {"[Devices]", "a=Apple pie", "b=Banana", "c=", "[Info]", "x=Banana"});
  EXPECT_EQ(Items(1), Lines{"Apple pie"});
  EXPECT_TRUE(Items(2).empty());
  EXPECT_TRUE(Lists->UserSortComputers[2].Empty());
}

TEST_F(UserSortsTest, ComputersWithoutMatchesAddNoLinesSoTheListsStayAligned) {
  SetUserSort(1, "Devices", {"HP"});
  Sort("none|", {"[Devices]", "a=Canon 1"});
  Sort("hp|", {"[Devices]", "a=HP 2"});
  // A report without the sort's section counts like a value without a match.
  Sort("absent|", {"[Other]", "a=HP 3"});
  EXPECT_EQ(Lists->UserSortComputers[1].Lines(), Lines{"hp|"});
  // One item entry per listed computer line keeps the two lists index for index.
  EXPECT_EQ(Lists->UserSortComputerItems[1].size(), 1u);
}

TEST_F(UserSortsTest, LongValuesAreCutAndItemsEscaped) {
  SetUserSort(1, "Devices", {"P*", "Dev*"});
  Sort("pc|", {"[Devices]", "a=P" + std::string(600, 'a'), "b=Dev <b>&|\""});
  ASSERT_EQ(Lists->UserSortComputerItems[1].size(), 1u);
  const Lines& items = Lists->UserSortComputerItems[1][0];
  ASSERT_EQ(items.size(), 2u);
  // The 600 a's after "P" come out as 555 characters in all.
  EXPECT_EQ(items[0], "P" + std::string(554, 'a'));
  // Items are escaped for markup, and '|' becomes &#124;.
  EXPECT_EQ(items[1], "Dev &lt;b&gt;&amp;&#124;&quot;");
}

TEST_F(UserSortsTest, AListWithoutPatternsMatchesNothing) {
  SetUserSort(5, "Devices", {});
  Sort("pc|", {"[Devices]", "a=HP"});
  EXPECT_TRUE(Items(5).empty());
  EXPECT_TRUE(Lists->UserSortComputers[5].Empty());
}

}  // namespace
}  // namespace run_test
