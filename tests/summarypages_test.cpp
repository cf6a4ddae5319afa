#include <gtest/gtest.h>

#include "convert/SortPages.h"
#include "storage/Errors.h"
#include "template/Primitives.h"
#include "tests/PageFixture.h"

using Lines = std::vector<std::string>;

namespace {

// A line template that shows every column, so a test sees which fields were
// filled and which tags stayed.
const Lines kLineTemplate = {"G0 {<F2>} #{<sNumber>} ({<aCount>})", "G1", "G2", "G3",
                             "<tr{<LineAttr>}>{<F1>};{<F2>};{<F3>};{<F4>};{<F5>};{<F6>};{<F7>};{<F8>};{<F9>};{<F10>};"
                             "{<F11>};{<F12>}",
                             "E {<aCount>}"};
const Lines kPageTemplate = {"<h1>{<aSum>} {<Sign>}</h1>", "{<SortData>}", "<p>{<aSum>}</p>"};

class SummaryPagesTest : public PageFixture {
 protected:
  SummaryPagesTest() {
    for (const char* base : {"sh_svod6", "sh_svod7", "sh_svod8", "sh_svod9", "sh_svod10", "sh_Usvod1", "sh_Usvod3"}) {
      WriteTemplate(std::string(base) + ".txt", kPageTemplate);
      WriteTemplate(std::string(base) + "_l.txt", kLineTemplate);
    }
  }

  // The page without its first and last template lines.
  Lines Data(const std::string& page) {
    Lines lines = ReadPage(page);
    EXPECT_GE(lines.size(), 2u);
    if (lines.size() < 2) return {};
    return Lines(lines.begin() + 1, lines.end() - 1);
  }

  // Adds a software title of one computer the way the page builder does.
  void AddSoft(const std::string& title, const std::string& owner) {
    Lists.SoftTitles.Add(title);
    TSoftOwners& owners = Lists.SoftOwners;
    owners.Add(owners.AddTitle(title, {title, "[" + CRC(title) + "]"}), owners.AddComputer(owner));
  }
};

TEST_F(SummaryPagesTest, Page8GroupsByProcessorWithCountsColoursAndSum) {
  Fill(Lists.SvodLists[8],
       {"P4_01024_80|01024_5|P4|c.txt|1024|m|80|cd|v|pcC|brd|ven|s3||||||",
        "Athlon_00512_40|00512_3|Athlon|d.txt|512|m|40|cd|v|pcD|brd|ven|s4||||||",
        "P4_00256_40|00256_2|P4|a.txt|256|m|40|cd|v|pcA|brd|ven|s1||||||",
        "P4_00512_40|00512_4|P4|b.txt|512|m|40|cd|v|pcB|brd|ven|s2||||||"});
  Make(SummaryPages);

  const Lines page = ReadPage("svod8.htm");
  ASSERT_EQ(page.size(), 18u);
  EXPECT_EQ(page[0], "<h1>{<aSum>} {<Sign>}</h1>");  // before the data line nothing is filled
  EXPECT_EQ(Lines(page.begin() + 1, page.end() - 1),
            (Lines{"G0 Athlon #1 (1)", "G1", "G2", "G3",
                   "<tr bgcolor=#F0FFFF>00512_3;Athlon;d.txt;512;m;40;cd;v;pcD;brd;ven;s4", "E 1", "",
                   "G0 P4 #2 (3)", "G1", "G2", "G3",
                   "<tr bgcolor=#F0FFFF>00256_2;P4;a.txt;256;m;40;cd;v;pcA;brd;ven;s1",
                   "<tr bgcolor=#E6E6FA>00512_4;P4;b.txt;512;m;40;cd;v;pcB;brd;ven;s2",
                   "<tr bgcolor=#F0FFFF>01024_5;P4;c.txt;1024;m;80;cd;v;pcC;brd;ven;s3", "E 3", ""}));
  EXPECT_EQ(page.back(), "<p>4</p>");
  EXPECT_FALSE(PageExists("svod6.htm"));
  EXPECT_FALSE(PageExists("svod7.htm"));  // NOSOFT leaves the title list empty
  EXPECT_FALSE(PageExists("svod10.htm"));  // no subnets, no lines
}

TEST_F(SummaryPagesTest, SumAndSignAreFilledAfterTheDataLineOnly) {
  WriteTemplate("sh_svod9.txt", {"{<aSum>} {<Sign>}", "{<SortData>}", "{<aSum>} {<Sign>}"});
  Fill(Lists.SvodLists[9], {"1|m|256 MB|f|256|h|40|cd|cpu|pc|b|v|s||||||"});
  Make(SummaryPages);

  const Lines page = ReadPage("svod9.htm");
  EXPECT_EQ(page.front(), "{<aSum>} {<Sign>}");
  EXPECT_EQ(page.back().rfind("1 Created ", 0), 0u) << page.back();
  EXPECT_NE(page.back().find("Varno2HTML converter v.1.07 .0 </a> &nbsp;"), std::string::npos);
}

TEST_F(SummaryPagesTest, Page6ShowsTheNewestDateFirstAndKeepsTagsOfEmptyFields) {
  Fill(Lists.SvodLists[6], {"2003.11.12|007|12.11.2003|b.txt|user b|pcB|10.0.0.2|MACB|||||||",
                           "2004.03.05|009|5.3.2004|c.txt|user c|pcC|10.0.0.3|MACC|||||||",
                           "2004.03.05|001|5.3.2004|a.txt|user a|pcA|10.0.0.1|MACA|||||||"});
  Make(SummaryPages);

  const std::string rest = ";{<F8>};{<F9>};{<F10>};{<F11>};{<F12>}";
  EXPECT_EQ(Data("svod6.htm"),
            (Lines{"G0 5.3.2004 #1 (2)", "G1", "G2", "G3",
                   "<tr bgcolor=#F0FFFF>001;5.3.2004;a.txt;user a;pcA;10.0.0.1;MACA" + rest,
                   "<tr bgcolor=#E6E6FA>009;5.3.2004;c.txt;user c;pcC;10.0.0.3;MACC" + rest, "E 2", "",
                   "G0 12.11.2003 #2 (1)", "G1", "G2", "G3",
                   "<tr bgcolor=#F0FFFF>007;12.11.2003;b.txt;user b;pcB;10.0.0.2;MACB" + rest, "E 1", ""}));
}

TEST_F(SummaryPagesTest, Page10PutsNamelessLinesIntoTheFirstNamedGroup) {
  Fill(Lists.SvodLists[10], {"Office010.000.000.005|010.000.000.005|Office|e.txt|10.0.0.5|pcE|u|i|d|||||||",
                            "010.000.000.001|010.000.000.001||a.txt|10.0.0.1|pcA|u|i|d|||||||"});
  Make(SummaryPages);

  const Lines data = Data("svod10.htm");
  ASSERT_EQ(data.size(), 8u);
  EXPECT_EQ(data[0], "G0 Office #1 (2)");
  EXPECT_EQ(data[4].substr(0, 40), "<tr bgcolor=#F0FFFF>010.000.000.001;{<F2");
  EXPECT_EQ(data[5].substr(0, 40), "<tr bgcolor=#E6E6FA>010.000.000.005;Offi");
}

TEST_F(SummaryPagesTest, Page7ListsOwnersByTitleIgnoringCaseButNeverByChecksum) {
  ASSERT_EQ(CRC("abc"), CRC("b`d"));  // two titles whose checksums collide
  AddSoft("Office", "pc2|f2|i2|u2|d2|");
  AddSoft("abc", "pc3|f3|i3|u3|d3|");
  AddSoft("OFFICE", "pc1|f1|i1|u1|d1|");
  AddSoft("b`d", "pc4|f4|i4|u4|d4|");
  AddSoft("Office", "pc0|f0|i0|u0|d0|");
  Make(SummaryPages);

  const std::string rest = ";{<F7>};{<F8>};{<F9>};{<F10>};{<F11>};{<F12>}";
  EXPECT_EQ(Data("svod7.htm"),
            (Lines{"G0 abc #1 (1)", "G1", "G2", "G3", "<tr bgcolor=#F0FFFF>pc3;abc;f3;i3;u3;d3" + rest, "E 1", "",
                   "G0 b`d #2 (1)", "G1", "G2", "G3", "<tr bgcolor=#F0FFFF>pc4;b`d;f4;i4;u4;d4" + rest, "E 1", "",
                   // the title keeps the spelling met first; every owner is listed under it
                   "G0 Office #3 (3)", "G1", "G2", "G3", "<tr bgcolor=#F0FFFF>pc0;Office;f0;i0;u0;d0" + rest,
                   "<tr bgcolor=#E6E6FA>pc1;Office;f1;i1;u1;d1" + rest,
                   "<tr bgcolor=#F0FFFF>pc2;Office;f2;i2;u2;d2" + rest, "E 3", ""}));
  EXPECT_EQ(ReadPage("svod7.htm").back(), "<p>5</p>");
}

TEST_F(SummaryPagesTest, Page7CutsTheOwnerFieldsAsFromTheOwnerLine) {
  // Each field step keeps at most 555 characters of the rest, so behind a long
  // user text the date is not found: user and date stay empty.
  const std::string longUser(600, 'u');
  AddSoft("Tool", "pc5|f5|i5|" + longUser + "|d5|");
  AddSoft("Tool", "pc6|f6|i6|" + std::string(500, 'u') + "|d6|");
  Make(SummaryPages);

  const std::string rest = ";{<F7>};{<F8>};{<F9>};{<F10>};{<F11>};{<F12>}";
  EXPECT_EQ(Data("svod7.htm"), (Lines{"G0 Tool #1 (2)", "G1", "G2", "G3",
                                      "<tr bgcolor=#F0FFFF>pc5;Tool;f5;i5;{<F5>};{<F6>}" + rest,
                                      "<tr bgcolor=#E6E6FA>pc6;Tool;f6;i6;" + std::string(500, 'u') + ";d6" + rest,
                                      "E 2", ""}));
}

TEST_F(SummaryPagesTest, Page7SortsOwnersAsTheirLinesWithLetterCaseIgnored) {
  // Owners are listed in the order of their lines "name|title|file|...":
  // letter case ignored, so the bar behind a name that begins another sorts
  // as a bar does; equal names go by the file, and lines equal but for
  // letter case keep their order of arrival.
  AddSoft("Tool", "pc10|b|i|u|d|");
  AddSoft("Tool", "PC1|b|i|u|d|");
  AddSoft("Tool", "pc1|a|i|u|d|");
  AddSoft("Tool", "pc9|x|i|u|d|");
  AddSoft("Tool", "PC9|X|i|u|d|");
  AddSoft("Tool", "Pc1-2|a|i|u|d|");
  AddSoft("Tool", "pc|z|i|u|d|");
  Make(SummaryPages);

  std::vector<std::string> owners;
  for (const std::string& line : Data("svod7.htm"))
    if (line.starts_with("<tr")) owners.push_back(line.substr(line.find('>') + 1, line.find(";u;") - line.find('>') - 1));
  EXPECT_EQ(owners, (Lines{"Pc1-2;Tool;a;i", "pc10;Tool;b;i", "pc1;Tool;a;i", "PC1;Tool;b;i", "pc9;Tool;x;i",
                           "PC9;Tool;X;i", "pc;Tool;z;i"}));
}

TEST_F(SummaryPagesTest, Page7FillsRowsAsFromTheOwnerLineWhereTextsHoldBraces) {
  WriteTemplate("sh_svod7.txt", {"{<SortData>}"});
  WriteTemplate("sh_svod7_l.txt", {"", "", "", "", "<{<F1>}/{<F2>}/{<F3>}>", ""});
  const struct {
    const char* title;
    const char* owner;
    const char* expected;
  } cases[] = {
      {"T{<F3>}", "pc|f|i|u|d|", "<pc/Tf/f>"},       // a title holding a later tag
      {"T", "p{<F2>}|f|i|u|d|", "<pT/T/f>"},          // so does a name
      {"T", "pc|{{<F2>}|i|u|d|", "<pc/T/{{<F2>}>"},   // a tag in a later field stays
      {"T{", "pc|<F3>}|i|u|d|", "<pc/T{/<F3>}>"},     // a brace before a field that looks like a tag
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Lists = TRunLists();
    AddSoft(c.title, c.owner);
    Make(SummaryPages);
    EXPECT_EQ(ReadPage("svod7.htm"), (Lines{"", "", "", "", c.expected, "", ""}));
  }
}

TEST_F(SummaryPagesTest, RowTagsAreFilledInFieldOrderEvenWhereFieldTextsCompleteATag) {
  WriteTemplate("sh_svod8.txt", {"{<SortData>}"});
  const struct {
    const char* row;
    const char* f1;
    const char* expected;
  } cases[] = {
      {"<{<F1>}/{<F2>}{<F5>}>", "a", "<a/two{<F5>}>"},     // an empty field keeps its tag
      {"<{<F1>}/{<F2>}>", "a{<F2>}", "<atwo/two>"},         // a field text holding a later tag
      {"{{<F1>}}", "<F2>", "two"},                          // a field text completing a tag
      {"<{<F1>}/{<F2>}>", "<br>}", "<<br>}/two>"},          // markup in a field completes nothing
      {"{<F{<F1>}>}", "2", "two"},                          // a template that is no plain tag list
      {"<tr{<LineAttr>}>{<F1>}", "a", "<tr bgcolor=#F0FFFF>a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    WriteTemplate("sh_svod8_l.txt", {"", "", "", "", c.row, ""});
    Lists.SvodLists[8].Clear();
    Fill(Lists.SvodLists[8], {std::string("k|") + c.f1 + "|two|||||||||||||||||"});
    Make(SummaryPages);
    EXPECT_EQ(ReadPage("svod8.htm"), (Lines{"", "", "", "", c.expected, "", ""}));
  }
}

TEST_F(SummaryPagesTest, MissingPageTemplateKeepsThePreviousTemplates) {
  WriteTemplate("sh_svod8.txt", {"page 8", "{<SortData>}"});
  WriteTemplate("sh_svod8_l.txt", {"{<F2>}", "", "", "", "{<F1>}", ""});
  Settings.TplSvod[9] = Tpl("missing.txt");
  Fill(Lists.SvodLists[8], {"k|m8|cpu||||||||||||||||"});
  Fill(Lists.SvodLists[9], {"k|m9|256 MB||||||||||||||||"});
  Make(SummaryPages);
  EXPECT_EQ(ReadPage("svod9.htm"), (Lines{"page 8", "256 MB", "", "", "", "m9", "", ""}));
}

TEST_F(SummaryPagesTest, BadLineTemplatesFail) {
  Fill(Lists.SvodLists[9], {"k|m9|256 MB||||||||||||||||"});
  struct Case {
    bool writeLines;
    const char* errorClass;
  };
  for (const Case c : {Case{false, "EFOpenError"}, Case{true, "EStringListError"}}) {
    SCOPED_TRACE(c.errorClass);
    std::filesystem::remove(Tpl("sh_svod9_l.txt"));
    if (c.writeLines) WriteTemplate("sh_svod9_l.txt", {"0", "1", "2", "3", "4"});  // no footer line
    try {
      Make(SummaryPages);
      ADD_FAILURE() << "no error";
    } catch (const EVarnoError& e) {
      EXPECT_EQ(e.ClassName(), c.errorClass);
    }
  }
}

TEST_F(SummaryPagesTest, ProgressLogAndPauses) {
  Fill(Lists.SvodLists[6], {"2004.01.01|1|1.1.2004|a||||||||||||||"});
  Fill(Lists.SvodLists[9], {"1|m|256 MB|a||||||||||||||", "1|m|256 MB|b||||||||||||||"});
  Make(SummaryPages);

  EXPECT_EQ(Platform.Pauses, (std::vector<int>{300, 300}));
  EXPECT_EQ(Progress.Text(), "Sort [9]");
  EXPECT_EQ(Progress.Position(), 10);
  EXPECT_EQ(ProcName, "Svod_9");
  const std::string log = LogText();
  EXPECT_NE(log.find("Svod [6], 1 lines"), std::string::npos);
  EXPECT_NE(log.find("Svod [9], 2 lines"), std::string::npos);
}

// ---- User summary pages ------------------------------------------------------

class UserSummaryPagesTest : public SummaryPagesTest {
 protected:
  // One computer of user sort k with the items that matched on it.
  void AddComputer(int k, const std::string& line, const Lines& items) {
    for (const auto& item : items) Lists.UserSortItems[k].Add(item);
    Lists.UserSortComputers[k].Add(line);
    Lists.UserSortComputerItems[k].push_back(items);
  }
};

TEST_F(UserSummaryPagesTest, ItemsListTheirComputersOnceEachIgnoringCase) {
  for (int k : {1, 3}) Settings.UserSortLists[k] = TStringList(std::vector<std::string>{"Windows"});
  AddComputer(1, "pcB|fB|iB|uB|dB|ipB|macB|cpuB|memB|hddB|brdB|", {"Windows XP", "Windows XP"});
  AddComputer(1, "pcA|fA|iA|uA|dA|ipA|macA|cpuA|memA|hddA|brdA|", {"WINDOWS XP", "Windows 7"});
  AddComputer(1, "pcC|fC|iC|uC|dC|ipC|macC|cpuC|memC|hddC|brdC|", {"Windows 7"});
  Make(UserSummaryPages);

  EXPECT_EQ(ReadPage("usvod1.htm"),
            (Lines{"<h1>{<aSum>} {<Sign>}</h1>", "G0 Windows 7 #1 (2)", "G1", "G2", "G3",
                   "<tr bgcolor=#F0FFFF>pcA;Windows 7;fA;iA;uA;dA;ipA;macA;cpuA;memA;hddA;brdA",
                   "<tr bgcolor=#E6E6FA>pcC;Windows 7;fC;iC;uC;dC;ipC;macC;cpuC;memC;hddC;brdC", "E 2", "",
                   "G0 Windows XP #2 (2)", "G1", "G2", "G3",
                   "<tr bgcolor=#F0FFFF>pcA;Windows XP;fA;iA;uA;dA;ipA;macA;cpuA;memA;hddA;brdA",
                   "<tr bgcolor=#E6E6FA>pcB;Windows XP;fB;iB;uB;dB;ipB;macB;cpuB;memB;hddB;brdB", "E 2", "",
                   "<p>2</p>"}));  // the sum counts the distinct items
  // Defined but nothing matched: the page is still written, the sum stays.
  EXPECT_EQ(ReadPage("usvod3.htm"), (Lines{"<h1>{<aSum>} {<Sign>}</h1>", "<p>{<aSum>}</p>"}));
  // Not defined: no page.
  for (const char* page : {"usvod2.htm", "usvod4.htm", "usvod5.htm"}) EXPECT_FALSE(PageExists(page)) << page;
}

TEST_F(UserSummaryPagesTest, ProgressLogAndPauses) {
  Settings.UserSortLists[1] = TStringList(std::vector<std::string>{"Printer IP_"});
  AddComputer(1, "pc|f|i|u|d|ip|mac|cpu|mem|hdd|brd|", {"Printer IP_"});
  Progress.SetColor(clBlue);
  Progress.SetProgressColor(clSortYellow);
  Make(UserSummaryPages);

  EXPECT_EQ(Platform.Pauses, (std::vector<int>{300, 300, 300, 300}));  // the undefined sorts 2..5
  // set-up, five sorting steps, five page steps, one group
  EXPECT_EQ(Progress.Color(), clSortYellow);
  EXPECT_EQ(Progress.ProgressColor(), clBlue);
  EXPECT_EQ(Progress.Max(), 12);
  EXPECT_EQ(Progress.Position(), 10);
  EXPECT_EQ(Progress.Text(), "User svod #5");
  EXPECT_EQ(ProcName, "UserSvod_5");
  const std::string log = LogText();
  EXPECT_NE(log.find("UserSvod [1], 1 lines"), std::string::npos);
  EXPECT_NE(log.find("UserSvod [5], 0 lines"), std::string::npos);
}

}  // namespace
