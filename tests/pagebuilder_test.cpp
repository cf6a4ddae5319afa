/*
 * Tests the page builder by running single reports through it and reading back what it wrote. Each
 * test writes a report through the fixture, reads it as an ini document and hands it to
 * ProcessFlie. That call writes the computer's page and adds lines to the run-wide lists: sorts
 * 1–5, summaries 6–10, software titles with their owners, and user sorts. Build opens a pass only
 * when none is open, so several Builds in one test add to the same lists, in build order. A
 * separate StepTrace test checks how step numbers are named in a process-name string passed by
 * reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "page/PageBuilder.h"
#include "storage/kvIniFile.h"
#include "template/Primitives.h"
#include "tests/RunFixture.h"

namespace run_test {
namespace {

// pc1: every value the builder reads, with the cases worth seeing (a gap in
// the Param list, a MAC address series with a gap, devices of every type in
// any case and some to ignore, processor properties, drives, placeholders of
// the board firmware, software with a duplicate and a gap).
Lines FullReport() {
  // The gaps are Param_2 (present but empty), MAC_Addr2, Device_8 and Win_Soft_3. The header test
  // shows MAC_Addr3, Device_9 and Win_Soft_4 are never read, while Param_3 still joins Param_1 as
  // "Room 5  floor 2", with the empty value leaving two spaces.
  return {"[Info]",
          "Computer_Name=pc1",
          "InventoryNumber=INV-1",
          "Param_1=Room 5",
          "Param_2=",
          "Param_3=floor 2",
          "Record_Date=5.3.2004",
          "System=Windows XP Professional",
          "Current_User_Name=ivanov",
          "User_Rights=Power Users",
          "IP_Addr=10.0.0.5 192.168.1.7",
          "MAC_Addr=00E04C123456",
          "MAC_Addr1=00aa00000001",
          "MAC_Addr3=00aa00000003",
          "[Computer]",
          "BIOS=xyz",
          "Memory_in_Mb=256",
          "Total_HDD_in_Mb=40000",
          "CPU_Freq_in_MHz=1700",
          "CPU=Intel P4",
          "CPU.BrandName=Intel(R) Pentium(R) 4",
          "cpu.lower=not a processor property",
          "Drive_C=C: 40000 Mb NTFS",
          "Drive_D=D:\\",
          "Drive_E=E:\\x",
          "[Hardware]",
          "Board Product=P4P800",
          "System vendor=To Be Filled By O.E.M.",
          "Board vendor=ASUSTeK",
          "System ser.N=SN123",
          "[Current_Config]",
          "Device_0=DISPLAY Radeon 9200",
          "Device_1=cdrom ASUS CD-S520",
          "Device_2=PRINTER HP",
          "Device_3=HDD",
          "Device_4=HDD ST340014A",
          "Device_5=MONITOR Plug and Play",
          "Device_6=NET Realtek 8139",
          "Device_7=Net Intel PRO",
          "Device_9=DISPLAY after the gap",
          "[Windows_Soft]",
          "Win_Soft_0=Office <2003>",
          "Win_Soft_1=Security Update for Windows",
          "Win_Soft_2=Office <2003>",
          "Win_Soft_4=after the gap"};
}

// Every test in this fixture shares the MAC vendor list and the "Update for" exclusion set up in
// the constructor.
class PageBuilderTest : public RunFixture {
 protected:
  PageBuilderTest() {
    // Each line of this list is a six-digit MAC prefix followed by a maker. The header test shows
    // 00E04C123456 as Realtek, and 00aa00000001 as Intel even though its letters are lower case.
    WriteBytes(Settings.RefMAClist, "00AA00Intel\r\n00E04CRealtek\r\n");
    // Any title containing "Update for" is dropped from the software lists. "Security Update for
    // Windows" goes, but "security update for x" stays, because the match is case-sensitive.
    Settings.NoInSoftSvod.Add("Update for");
  }

  // Every call fills the lists; `changed` decides only whether the page file is written (see
  // UnchangedFileWritesNoPageButTheSameLines).
  void Build(const std::string& name, const Lines& report, bool changed = true) {
    WriteReport(name, Report(report));
    // Reports built one after another land in the same lists. Tests that index SvodLists[6][0],
    // [1] and [2] rely on this build order.
    if (!In) BeginPass();
    TkvIniFile doc(RealDisk(), InputPath(name), true);
    ProcessFlie(*In, *Lists, *Page, name, doc, changed);
  }

  // The owner line and the title of every software pair, in insertion order.
  Lines OwnerLines() const {
    Lines lines;
    // SoftOwners holds one entry per owned title, so a title a report lists twice appears twice
    // here.
    for (size_t i = 0; i < Lists->SoftOwners.Count(); ++i) lines.push_back(Lists->SoftOwners.Line(i));
    return lines;
  }
  Lines OwnerTitles() const {
    Lines titles;
    for (size_t i = 0; i < Lists->SoftOwners.Count(); ++i) titles.push_back(Lists->SoftOwners.Title(i));
    return titles;
  }

  // Every run-wide line, in a fixed order, for comparing two runs.
  Lines AllListLines() const {
    Lines all;
    // The order is fixed: sorts 1–5, summaries 6–10, owners, then each user sort's items and
    // computers. This lets two passes be compared line by line.
    for (int n = 1; n <= 5; ++n) all.insert(all.end(), Lists->SortLists[n].begin(), Lists->SortLists[n].end());
    for (int n = 6; n <= 10; ++n) all.insert(all.end(), Lists->SvodLists[n].begin(), Lists->SvodLists[n].end());
    const Lines owners = OwnerLines();
    all.insert(all.end(), owners.begin(), owners.end());
    for (int k = 1; k <= 5; ++k) {
      const Lines items = Items(k);
      all.insert(all.end(), items.begin(), items.end());
      all.insert(all.end(), Lists->UserSortComputers[k].begin(), Lists->UserSortComputers[k].end());
    }
    return all;
  }
};

TEST_F(PageBuilderTest, HeaderShowsTheTwentySixValuesOfAFullReport) {
  Build("pc1.txt", FullReport());

  const struct {
    const char* tag;
    std::string value;
  } expected[] = {
      {"aInvN", "INV-1"},
      {"aInfo", "Room 5  floor 2"},
      {"aOS", "Windows XP Professional"},
      {"aCompName", "pc1"},
      {"aUser", "ivanov ( Login as Power Users )"},
      {"aIP", "10.0.0.5 192.168.1.7"},  // the page shows every address
      {"aMB", "P4P800"},
      {"aBIOS", "xyz"},
      {"aMemory", "256"},
      {"mMAC", "00E04C123456 ( Realtek )<br>&nbsp;00aa00000001 ( Intel )"},  // MAC_Addr2 absent ends the series
      {"mCPU", "Intel P4<br>&nbsp;BrandName : Intel(R) Pentium(R) 4"},
      {"mVideo", "Radeon 9200"},
      {"mMonitor", "Plug and Play"},
      {"mHDD", "ST340014A"},  // the bare word HDD is no device
      {"mCDROM", "ASUS CD-S520"},
      {"mNet", "Realtek 8139<br>&nbsp;Intel PRO"},
      {"aTitle", "INV-1"},
      {"aHDDtotal", "40000"},
      {"aRights", "b2fecd"},
      {"aCPUfreq", "1700"},
      {"CPUcolor", "ac9100"},
      {"MEMcolor", "FF4500"},
      {"HDDcolor", "FF4500"},
      {"ScoreImg", "1"},
      {"ScoreTxt", "2.40"},
      {"aDate", "5.3.2004"},
  };
  // Each of the 26 tags is checked on its own so that a failure names the tag.
  for (const auto& e : expected) EXPECT_EQ(PageValue("pc1.txt.htm", e.tag), e.value) << e.tag;

  const Lines page = PageLines("pc1.txt.htm");
  // Two opening lines, 26 header values, five lines of the Drives block (title, blank, two rows,
  // blank), the N:/F: footer and the Created line make 35.
  ASSERT_EQ(page.size(), 2 + 26 + 5 + 2u);
  EXPECT_EQ(page[0], "<html>");
  // A template tag the builder does not know is left in the page as written.
  EXPECT_EQ(page[1], "{<Unknown>} stays");
  // The Drives block leaves out the bare drive letter; the footer carries the
  // block number after it and the file name.
  EXPECT_EQ(Lines(page.begin() + 28, page.end() - 1),
            (Lines{"T:Drives", "", "R:C: 40000 Mb NTFS", "R:E:\\x", "", "N:1 F:pc1.txt"}));
  // The Created line carries the run's time, so only its start is compared.
  EXPECT_EQ(page.back().rfind("Created ", 0), 0u) << page.back();
}

TEST_F(PageBuilderTest, RunWideLinesHaveTheirLayouts) {
  SetSubnets({"10.0.0.0-10.0.0.255=Lab"});
  SetUserSort(2, "Info", {"Windows XP", "Windows"});
  Build("pc1.txt", FullReport());

  const std::string ip = "10.0.0.5", ipKey = "010.000.000.005", userText = "ivanov Room 5  floor 2";
  const std::string brand = "Intel(R) Pentium(R) 4";
  EXPECT_EQ(Lists->SortLists[1].Lines(), Lines{"pc1_" + ipKey + "|pc1|" + ip + "|IP: " + ip + " ivanov 5.3.2004|pc1.txt|"});
  EXPECT_EQ(Lists->SortLists[2].Lines(), Lines{"ivanov_pc1|ivanov|pc1|IP: " + ip + " Host: pc1 5.3.2004|pc1.txt|"});
  // The date key turns 5.3.2004 into 2004.03.05, so sorting the keys as text sorts them by date.
  EXPECT_EQ(Lists->SortLists[3].Lines(), Lines{"2004.03.05_pc1|5.3.2004|pc1|IP: " + ip + " Host: pc1 ivanov|pc1.txt|"});
  EXPECT_EQ(Lists->SortLists[4].Lines(), Lines{ipKey + "_2004.03.05|" + ip + "|pc1|Host: pc1 ivanov 5.3.2004|pc1.txt|"});
  EXPECT_EQ(Lists->SortLists[5].Lines(),
            Lines{"00E04C123456|00E04C123456|00E04C123456 ? |IP: " + ip + " ivanov 5.3.2004|pc1.txt|"});
  EXPECT_EQ(Lists->SvodLists[6].Lines(),
            Lines{"2004.03.05|INV-1|5.3.2004|pc1.txt|" + userText + "|pc1|" + ip + "|00E04C123456|||||||"});
  EXPECT_EQ(Lists->SvodLists[8].Lines(),
            Lines{brand + "_256_40000|00256_2.40|" + brand +
                  "|pc1.txt|256|ST340014A|40000|ASUS CD-S520|Radeon 9200|pc1|P4P800|ASUSTeK|SN123|||||||"});
  EXPECT_EQ(Lists->SvodLists[9].Lines(),
            Lines{"02 512 Mb|00256_01700_2.40| 512 Mb|pc1.txt|256|ST340014A|40000|ASUS CD-S520|Intel P4|pc1|P4P800|"
                  "ASUSTeK|SN123|||||||"});
  EXPECT_EQ(Lists->SvodLists[10].Lines(), Lines{"Lab" + ipKey + "|" + ipKey + "|Lab|pc1.txt|" + ip + "|pc1|" + userText +
                                              "|INV-1|5.3.2004|||||||"});

  // Software: the excluded title is left out, the duplicate is held once but
  // owned twice, the gap ends the list; titles are escaped.
  const std::string office = "Office &lt;2003&gt;";
  // There is one title because the duplicate Office <2003> is kept once, Security Update is
  // excluded and Win_Soft_4 lies past the gap.
  EXPECT_EQ(Titles(), Lines{office});
  // Each owner line opens with the CRC of the escaped title in brackets, linking it to that title.
  const std::string owner = "[" + CRC(office) + "]|pc1|pc1.txt|INV-1|" + userText + "|5.3.2004|";
  EXPECT_EQ(OwnerLines(), (Lines{owner, owner}));
  EXPECT_EQ(OwnerTitles(), (Lines{office, office}));

  EXPECT_EQ(Items(2), Lines{"Windows XP"});
  EXPECT_EQ(Lists->UserSortComputers[2].Lines(), Lines{"pc1|pc1.txt|INV-1|" + userText + "|5.3.2004|" + ip +
                                                  "|00E04C123456|Intel P4|256|40000|P4P800|"});
  // Only user sort 2 was set up, so sort 1 has no items.
  EXPECT_TRUE(Items(1).empty());  // user sort 1 is not defined
}

// The fallback is the computer word plus the report's name. It is used when InventoryNumber is
// missing from both sections, or when the number shown is empty or short.
TEST_F(PageBuilderTest, InventoryNumberFallsBackOnlyWhenAbsent) {
  const struct {
    const char* name;
    Lines lines;
    std::string invN, title;
  } cases[] = {
      {"absent", {}, kComputerWord + "absent", kComputerWord + "absent"},
      {"second", {"[InventoryData]", "InventoryNumber=INV-7"}, "INV-7", "INV-7"},
      {"both", {"InventoryNumber=INV-1", "[InventoryData]", "InventoryNumber=INV-7"}, "INV-1", "INV-1"},
      {"empty", {"InventoryNumber=", "[InventoryData]", "InventoryNumber=INV-7"}, "&nbsp;", kComputerWord + "empty"},
      {"short", {"InventoryNumber=7"}, "7", kComputerWord + "short"},
  };
  // All five cases are built in one pass, each from its own file.
  for (const auto& c : cases) {
    Lines report = {"[Info]", std::string("Computer_Name=") + c.name, "MAC_Addr=00E04C123456"};
    report.insert(report.end(), c.lines.begin(), c.lines.end());
    // In the "empty" case, an empty InventoryNumber in [Info] still counts as present.
    // [InventoryData] is not consulted, so aInvN shows &nbsp;, while the title falls back to the
    // computer word.
    Build(c.name, report);
    EXPECT_EQ(PageValue(std::string(c.name) + ".htm", "aInvN"), c.invN) << c.name;
    EXPECT_EQ(PageValue(std::string(c.name) + ".htm", "aTitle"), c.title) << c.name;
  }
}

TEST_F(PageBuilderTest, ReportWithNothingButANameShowsDefaults) {
  Build("bare", {"[Info]", "Computer_Name=bare", "MAC_Addr=00E04C123456"});
  for (const char* tag : {"aMemory", "aHDDtotal", "aCPUfreq"}) EXPECT_EQ(PageValue("bare.htm", tag), "0") << tag;
  for (const char* tag : {"CPUcolor", "MEMcolor", "HDDcolor"}) EXPECT_EQ(PageValue("bare.htm", tag), "e6e6e6") << tag;
  EXPECT_EQ(PageValue("bare.htm", "ScoreImg"), "0");
  for (const char* tag : {"ScoreTxt", "aIP", "aInfo", "mCPU", "mHDD", "aDate"})
    EXPECT_EQ(PageValue("bare.htm", tag), "&nbsp;") << tag;
  // Without an address the lists key on the page value.
  EXPECT_EQ(Lists->SortLists[1][0].substr(0, Lists->SortLists[1][0].find('|')), "bare_...&nbsp;");
  EXPECT_EQ(PosN(Lists->SortLists[4][0], 2), "&nbsp;");
  // Absent raw values take their list defaults.
  EXPECT_EQ(PosN(Lists->SvodLists[8][0], 3), "CPU unknown");
  EXPECT_EQ(PosN(Lists->SvodLists[9][0], 9), " ");
  EXPECT_EQ(PosN(Lists->SvodLists[9][0], 11), " ");
  EXPECT_EQ(PosN(Lists->SvodLists[6][0], 5), "? &nbsp;");
}

// The admin colour wins whenever administrators appears anywhere in User_Rights, in any case. With
// no rights line, the login shows "?".
TEST_F(PageBuilderTest, RightsColourTheMarkAndFillTheLogin) {
  const struct {
    const char* name;
    const char* rightsLine;
    const char* colour;
    const char* user;
  } cases[] = {
      {"none", nullptr, "e6e6e6", "bob ( Login as ? )"},
      {"power", "User_Rights=Power Users", "b2fecd", "bob ( Login as Power Users )"},
      {"admin", "User_Rights=administrators", "ffbec7", "bob ( Login as administrators )"},
      {"both", "User_Rights=Power Users, ADMINISTRATORS", "ffbec7", "bob ( Login as Power Users, ADMINISTRATORS )"},
  };
  for (const auto& c : cases) {
    Lines report = {"[Info]", "Computer_Name=x", "Current_User_Name=bob"};
    if (c.rightsLine) report.push_back(c.rightsLine);
    Build(c.name, report);
    EXPECT_EQ(PageValue(std::string(c.name) + ".htm", "aRights"), c.colour) << c.name;
    EXPECT_EQ(PageValue(std::string(c.name) + ".htm", "aUser"), c.user) << c.name;
  }
}

// The three reports differ only in how the user and Param_1 relate, which decides field 5 of
// summary 6.
TEST_F(PageBuilderTest, UserTextBlanksTheUnknownUserAndAvoidsRepeatingTheName) {
  Build("unknown", {"[Info]", "Computer_Name=a", "Current_User_Name=" + kUnknownUser, "Param_1=Room 5"});
  Build("known", {"[Info]", "Computer_Name=b", "Current_User_Name=ivanov", "Param_1=ivanov Ivan, room 7"});
  Build("nouser", {"[Info]", "Computer_Name=c", "Param_1=Room 9"});

  EXPECT_EQ(PageValue("unknown.htm", "aUser"), kUnknownUser + " ( Login as ? )");  // the page keeps the word
  // The unknown user is blanked, so field 5 starts with two spaces before "Room 5".
  EXPECT_EQ(PosN(Lists->SvodLists[6][0], 5), "  Room 5");
  // Param_1 already begins with the user name, so it is used alone rather than repeated after the
  // name.
  EXPECT_EQ(PosN(Lists->SvodLists[6][1], 5), "ivanov Ivan, room 7");
  // With no user line, the user part becomes "?".
  EXPECT_EQ(PosN(Lists->SvodLists[6][2], 5), "? Room 9");
  EXPECT_EQ(PosN(Lists->SortLists[2][0], 2), kUnknownUser);  // the sort by user keeps it too
}

// The second Build goes into the same pass. Titles are held once, so equal titles after it show
// NOSOFT gave the same software lines.
TEST_F(PageBuilderTest, NoSoftCollectsTheSameLines) {
  // NOSOFT leaves the software outputs of a run as they were; the lines a
  // report gives are the same, so that stored lines serve every run.
  Build("pc1.txt", FullReport());
  const Lines titles = Titles();
  ASSERT_FALSE(titles.empty());
  Settings.NoSoft = true;
  Build("pc1.txt", FullReport());
  EXPECT_EQ(Titles(), titles);
  EXPECT_FALSE(Lists->SoftOwners.Empty());
}

TEST_F(PageBuilderTest, ExclusionIsACaseSensitiveSubstringTest) {
  Settings.NoInSoftSvod.Add("Hotfix");
  Build("pc", {"[Info]", "Computer_Name=pc", "[Windows_Soft]", "Win_Soft_0=KB123 Hotfix", "Win_Soft_1=security update for x",
               "Win_Soft_2=Update for y", "Win_Soft_3=hotfix z"});
  EXPECT_EQ(Titles(), (Lines{"hotfix z", "security update for x"}));
  EXPECT_EQ(OwnerTitles(), (Lines{"security update for x", "hotfix z"}));
}

TEST_F(PageBuilderTest, UnchangedFileWritesNoPageButTheSameLines) {
  SetSubnets({"10.0.0.0-10.0.0.255=Lab"});
  SetUserSort(2, "Info", {"Windows XP"});
  Build("pc1.txt", FullReport(), true);
  const Lines changedLines = AllListLines();
  // Removing the page means its absence after the unchanged build shows nothing rewrote it.
  ASSERT_TRUE(std::filesystem::remove(PagePath("pc1.txt.htm")));

  // A fresh pass starts the lists empty, so the second build's lines can match the first's
  // exactly.
  BeginPass();
  Build("pc1.txt", FullReport(), false);
  EXPECT_EQ(AllListLines(), changedLines);
  EXPECT_FALSE(PageExists("pc1.txt.htm"));
}

TEST_F(PageBuilderTest, ReportSectionsFollowTheDrivesBlock) {
  // Sections named in SectionNames get their own blocks on the page, placed after Drives.
  SectionNames.Add("Hardware");
  Build("pc", {"[Info]", "Computer_Name=pc", "[Hardware]", "CPU=P4", "RAM=256"});
  const Lines page = PageLines("pc.htm");
  const auto drives = std::find(page.begin(), page.end(), "T:Drives");
  const auto hardware = std::find(page.begin(), page.end(), "T:Hardware");
  ASSERT_NE(drives, page.end());
  ASSERT_NE(hardware, page.end());
  EXPECT_LT(drives, hardware);
  EXPECT_NE(std::find(hardware, page.end(), "R:CPU=P4"), page.end());
}

// The trace rewrites the string it was given, and adds the section and key only for MarkRead.
TEST(StepTrace, NamesFileStepAndKeyOnlyWhenLogging) {
  std::string procName = "StartProcess";
  TStepTrace steps(procName, true);
  steps.BeginFile("pc12");
  steps.SetCounter(40);
  steps.MarkRead("Info", "Computer_Name");
  EXPECT_EQ(procName, "ProcessFile(pc12),step40[Info\\Computer_Name]");
  steps.Mark();
  EXPECT_EQ(procName, "ProcessFile(pc12),step40");
  // Starting from 40, the three skipped steps and the one counted by the earlier Mark bring the
  // next name to step44.
  steps.Skip(3);
  steps.Mark();
  EXPECT_EQ(procName, "ProcessFile(pc12),step44");

  std::string quiet = "StartProcess";
  // With logging off, every call leaves the string untouched, and the counter stays at 0 even
  // after Skip.
  TStepTrace off(quiet, false);
  off.BeginFile("pc12");
  off.Mark();
  off.MarkRead("Info", "Computer_Name");
  off.Skip(3);
  EXPECT_EQ(quiet, "StartProcess");
  EXPECT_EQ(off.Counter(), 0);
}

TEST_F(PageBuilderTest, StepNumbersContinueFromFileToFile) {
  Build("a", FullReport());
  const long long afterFirst = Page->Steps.Counter();
  ASSERT_GT(afterFirst, 0);
  EXPECT_EQ(ProcName.rfind("ProcessFile(a),step", 0), 0u) << ProcName;

  Build("b", FullReport());
  // Both files carry the same report, so they pass the same number of steps, and the counter
  // doubles rather than restarting for file b.
  EXPECT_EQ(Page->Steps.Counter(), 2 * afterFirst);
  ASSERT_EQ(ProcName.rfind("ProcessFile(b),step", 0), 0u) << ProcName;
  EXPECT_GE(std::stoll(ProcName.substr(std::string("ProcessFile(b),step").size())), afterFirst);
}

// Every report value and the file name carry markup; the checks cover the page, each list's field
// count and the link.
TEST_F(PageBuilderTest, MarkupInValuesAndFileNamesNeverReachesAPageOrRecordUnescaped) {
  SetUserSort(1, "Windows_Devices", {"Dev*"});
  // The file name carries what markup it can: Windows refuses '"', '<', '>'
  // and '|' in names, so there it carries the rest.
  struct TFileCase {
    std::string name, pageLine, link;
  };
  // On POSIX the name holds a quote, angle brackets and a bar. The footer escapes them, the bar as
  // &#124;, and the link percent-encodes every special byte, so \xE9 becomes %E9.
  const TFileCase posixFile {"a \"q\" <b> & c|d=e \xE9.txt", "N:1 F:a &quot;q&quot; &lt;b&gt; &amp; c&#124;d=e \xE9.txt",
                             "a%20%22q%22%20%3Cb%3E%20%26%20c%7Cd%3De%20%E9.txt"};
  const TFileCase windowsFile {"a 'q' & c=d %e [f] \xE9.txt", "N:1 F:a 'q' &amp; c=d %e [f] \xE9.txt",
                               "a%20%27q%27%20%26%20c%3Dd%20%25e%20%5Bf%5D%20%E9.txt"};
  // Windows refuses some of these characters in file names, so the other case escapes what it can
  // carry: an apostrophe, an ampersand, a percent sign and brackets.
  const TFileCase& fileCase = kPosixSystem ? posixFile : windowsFile;
  const std::string& file = fileCase.name;
  Build(file, {"[Info]", "Computer_Name=<script>x</script>", "InventoryNumber=<i>1</i>",
               "Current_User_Name=u<i>&\"|", "Record_Date=1.2.2003<b>", "MAC_Addr=<a>|\"&'01234",
               "IP_Addr=10.0.0.1<p>", "Param_1=info <u>", "[Computer]", "CPU=<cpu>|x", "CPU.BrandName=<brand>",
               "[Hardware]", "Board Product=<bp>", "System vendor=<v>", "System ser.N=<s>|", "[Windows_Soft]",
               "Win_Soft_0=Soft <x>|\"&", "[Windows_Devices]", "Printer=Dev <d>|&"});

  // The raw name still names the page file.
  ASSERT_TRUE(PageExists(file + ".htm"));
  const Lines page = PageLines(file + ".htm");
  for (const auto& line : page)
    for (const char* payload : {"<script>", "<i>", "<b>", "<a>", "<p>", "<u>", "<cpu>", "\"q\""})
      EXPECT_EQ(line.find(payload), std::string::npos) << line;
  // The second-to-last line is the N:/F: footer, which holds the escaped file name.
  EXPECT_EQ(page[page.size() - 2], fileCase.pageLine);

  // Every record keeps its field count, and no report text adds markup.
  const TStringList owners(OwnerLines());
  const struct {
    const TStringList& list;
    size_t bars;
  } lists[] = {{Lists->SortLists[1], 5},  {Lists->SortLists[2], 5},  {Lists->SortLists[3], 5}, {Lists->SortLists[4], 5},
               {Lists->SortLists[5], 5},  {Lists->SvodLists[6], 14}, {Lists->SvodLists[8], 19}, {Lists->SvodLists[9], 19},
               {owners, 6},             {Lists->UserSortComputers[1], 11}};
  // Escaping | as &#124; keeps each record at its expected bar count: 5 for sorts, 14 for summary
  // 6, 19 for summaries 8 and 9, 6 for owners and 11 for user-sort computers.
  for (const auto& l : lists) {
    ASSERT_EQ(l.list.Count(), 1);
    std::string line = l.list[0];
    EXPECT_EQ(static_cast<size_t>(std::count(line.begin(), line.end(), '|')), l.bars) << line;
    // The builder joins multi-value fields with "<br>&nbsp;". Removing that joiner leaves only
    // report text, which must hold no <, > or ".
    for (size_t p; (p = line.find("<br>&nbsp;")) != std::string::npos;) line.erase(p, 10);
    EXPECT_EQ(line.find_first_of("<>\""), std::string::npos) << line;
  }
  // Field 5 of sort 1 is the page link, percent-encoded rather than HTML-escaped.
  EXPECT_EQ(PosN(Lists->SortLists[1][0], 5), fileCase.link);
  EXPECT_EQ(PosN(Lists->SortLists[2][0], 2), "u&lt;i&gt;&amp;&quot;&#124;");
  EXPECT_EQ(Titles(), Lines{"Soft &lt;x&gt;&#124;&quot;&amp;"});
  EXPECT_EQ(Items(1), Lines{"Dev &lt;d&gt;&#124;&amp;"});
}

}  // namespace
}  // namespace run_test
