/*
 * These tests check how a report's lines become page blocks. MakeSubList groups a section's lines
 * by the text before their first space and fills a five-line sub-list template: three header
 * lines, a row line and a closing line. MakeSection frames the result with the list template, and
 * SectionCreate runs both over an INI report. Ctx.SNumber is a running number each call advances,
 * so tests read it afterwards to count the numbers a layout used. Group pictures, escaping, SMART
 * name lines and tag filling are each pinned by expected text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SectionsFixture.h"
#include "storage/Errors.h"
#include "template/Primitives.h"
#include "template/Sections.h"

namespace sections_test {
namespace {

using Lines = std::vector<std::string>;

class MakeSubListTest : public SectionsFixture {
 protected:
  // The numbered template prefixes each line with its role (H0, H1, H2, R, C) and the current
  // number, so expected lines show which template line produced them.
  MakeSubListTest() { In.SubListTemplate = TStringList(NumberedSubList()); }

  Lines Render(const Lines& source, const std::string& section, bool grouped) {
    TStringList src(source), dest;
    MakeSubList(In, Ctx, src, dest, section, grouped);
    return dest.Lines();
  }
};

// Trace: the first header uses 5; its rows and its close use 6. The next header uses 6, its rows
// and close 7, and SNumber ends at 8. Row colours alternate M2, M1, M2 over the whole list, not
// per group.
TEST_F(MakeSubListTest, GroupsShareTheirNumberWithTheNextHeaderAndRowColoursRunOverTheWholeList) {
  SetImages({"cpu.gif"});
  Ctx.SNumber = 5;
  const Lines expected = {"H0 5 CPU", "H1 5 cpu.gif",     "H2 5", "R 6 bgcolor=M2|CPU a",
                          "C 6",      "H0 6 HDD",         "H1 6 default.gif",
                          "H2 6",     "R 7 bgcolor=M1|HDD b", "R 7 bgcolor=M2|HDD c", "C 7"};
  EXPECT_EQ(Render({"CPU a", "HDD b", "HDD c"}, "Devices", true), expected);
  EXPECT_EQ(Ctx.SNumber, 8);
}

TEST_F(MakeSubListTest, AKeyComingBackAfterOthersStartsANewGroup) {
  // SNumber starts at 0, and three groups plus the final close advance it to 4.
  const Lines out = Render({"CPU a", "CPU b", "HDD c", "CPU d"}, "Devices", true);
  std::vector<std::string> titles;
  for (const auto& line : out)
    if (line.rfind("H0 ", 0) == 0) titles.push_back(line.substr(5));
  EXPECT_EQ(titles, (Lines{"CPU", "HDD", "CPU"}));
  EXPECT_EQ(Ctx.SNumber, 4);
}

TEST_F(MakeSubListTest, UngroupedListOpensOnceKeepsOneNumberAndMarksDisabledRows) {
  // Without grouping, only H2 opens the list, and every line keeps number 3. A row ending in
  // "(Disabl.)" gets ID="Disabl" beside its colour.
  Ctx.SNumber = 3;
  const Lines expected = {"H2 3", "R 3 bgcolor=M2 ID=\"Disabl\"|CDROM x (Disabl.)", "R 3 bgcolor=M1|C: 40 GB", "C 3"};
  EXPECT_EQ(Render({"CDROM x (Disabl.)", "C: 40 GB"}, "Drives", false), expected);
  EXPECT_EQ(Ctx.SNumber, 3);
}

TEST_F(MakeSubListTest, LinesWithoutKeyOpenNoGroupAtTheStartButEveryOpenedGroupIsClosed) {
  // Lines with an empty key before any group get rows with no header. The later " d" after CPU
  // opens a group titled by the empty key. Three groups plus the close take SNumber from 1 to 5.
  Ctx.SNumber = 1;
  const Lines expected = {"R 1 bgcolor=M2| a",      "R 1 bgcolor=M1| b", "H0 1 CPU", "H1 1 default.gif", "H2 1",
                          "R 2 bgcolor=M2|CPU c",   "C 2",               "H0 2 ",    "H1 2 default.gif", "H2 2",
                          "R 3 bgcolor=M1| d",      "C 3",               "H0 3 HDD", "H1 3 default.gif", "H2 3",
                          "R 4 bgcolor=M2|HDD e",   "C 4"};
  EXPECT_EQ(Render({" a", " b", "CPU c", " d", "HDD e"}, "Devices", true), expected);
  EXPECT_EQ(Ctx.SNumber, 5);
}

// Header and row lines are filled from pieces prepared once per list; the
// result must be what filling their tags one after the other gives, even for
// lines with unknown tags, repeated tags, or tags in the row colours.
TEST_F(MakeSubListTest, PreparedLinesFillLikeTagAfterTag) {
  struct TCase {
    Lines subList;
    std::string matraz;
  };
  const std::vector<TCase> cases = {
      {{"{<sNumber>}{<sNumber>}{<GroupName>}", "{<X>} {<GroupName>} {<GroupImg>}", "{<GroupImg>}{<GroupImg>}",
        "{<Line>}{<LineAttr>}{<Line>}", "C"},
       "M"},
      {{"{<Group{<GroupName>}>}", "{<{<sNumber>}", "plain", "R{<sNumber>}{<LineAttr>}", "C"}, "{<Line>}"},
      {{"", "", "", "{<Li{<LineAttr>}", ""}, "ne>}"},
  };
  for (const TCase& c : cases) {
    // Both row colours are set to the case's text, so tags inside a colour are checked too.
    In.RowColorOdd = In.RowColorEven = c.matraz;
    In.SubListTemplate = TStringList(c.subList);
    Ctx.SNumber = 7;
    const Lines out = Render({"Img a<b", "Img c", "Name d"}, "Devices", true);

    // The expected header comes from replacing the number first, then GroupName with the escaped
    // title, then GroupImg, one tag after another.
    const auto header = [&](int t, long long n, const std::string& title) {
      std::string s = Replace(CheckNumber(c.subList[t], n), "{<GroupName>}", EscapeRaw(title));
      return Replace(s, "{<GroupImg>}", "default.gif");
    };
    const auto row = [&](long long n, const std::string& line) {
      // In a row, LineAttr is filled before Line, so a tag formed across them, as in the third
      // case, is what this order gives.
      std::string s = Replace(CheckNumber(c.subList[3], n), "{<LineAttr>}", " bgcolor=" + c.matraz);
      ReplaceIn(s, "{<Line>}", SpecSymbols(line));
      return s;
    };
    // The template's closing line, index 4, is expected as written, with no tag filled.
    const Lines expected = {header(0, 7, "Img"), header(1, 7, "Img"), header(2, 7, "Img"), row(8, "Img a<b"),
                            row(8, "Img c"),     c.subList[4],        header(0, 8, "Name"), header(1, 8, "Name"),
                            header(2, 8, "Name"), row(9, "Name d"),   c.subList[4]};
    EXPECT_EQ(out, expected) << c.subList[0];
  }
}

TEST_F(MakeSubListTest, EmptyGroupedListIsOnlyClosed) {
  Ctx.SNumber = 2;
  // Even with no lines, the close is written and the number advances by one.
  EXPECT_EQ(Render({}, "Devices", true), (Lines{"C 2"}));
  EXPECT_EQ(Ctx.SNumber, 3);
}

TEST_F(MakeSubListTest, ShortTemplateFailsWithTheListIndexError) {
  // With only four template lines, the closing line at index 4 is read out of range, and the error
  // keeps the string list's class name.
  In.SubListTemplate = TStringList(Lines{"H0", "H1", "H2", "R"});
  try {
    Render({"CPU a"}, "Devices", true);
    FAIL() << "expected an index error";
  } catch (const EVarnoError& e) {
    EXPECT_EQ(e.ClassName(), "EStringListError");
  }
}

struct PictureCase {
  std::string Section;
  std::string Key;
  Lines Images;
  std::string Picture;
};

TEST_F(MakeSubListTest, GroupPictures) {
  // The cases pin the lookup: letter case of the key is ignored, trailing digits may be dropped,
  // the section's image comes before default.gif, and in Hardware the PORT keys show port.gif even
  // when no image is listed.
  const std::vector<PictureCase> cases = {
      {"Devices", "CPU", {"cpu.gif"}, "cpu.gif"},
      {"Devices", "Cpu", {"cpu.gif"}, "cpu.gif"},
      {"Devices", "CPU", {}, "default.gif"},
      {"Devices", "CPU", {"devices.gif"}, "devices.gif"},
      {"Devices", "COM1", {"com.gif", "com1.gif"}, "com.gif"},
      {"Devices", "COM1", {"com1.gif"}, "default.gif"},
      {"Devices", "HDD0", {"hdd.gif"}, "hdd.gif"},
      {"Devices", "A1", {"a.gif", "a1.gif"}, "a1.gif"},
      {"Devices", "PORT1", {}, "default.gif"},
      {"Devices", "PORT1", {"port.gif"}, "port.gif"},
      {"Hardware", "PORT1", {}, "port.gif"},
      {"HARDWARE", "PORT2", {"hardware.gif"}, "port.gif"},
      {"Hardware", "ZIP", {"hardware.gif"}, "hardware.gif"},
      {"Hardware", "PORTS", {"ports.gif"}, "port.gif"},
  };
  // Each render advances SNumber, so it is reset to keep the H1 line, out[1], at number 0 for the
  // next case.
  for (const auto& c : cases) {
    SetImages(c.Images);
    const Lines out = Render({c.Key + " x"}, c.Section, true);
    EXPECT_EQ(out[1], "H1 0 " + c.Picture) << c.Section << " / " << c.Key;
    Ctx.SNumber = 0;
  }
}

TEST_F(SectionsFixture, SmartNameLineTitlesItsGroupAndKeepsTheHelpInItsRow) {
  TStringList src(Lines{"SMART_5_(Critical) Name : Reallocated Help : Remapped sectors",
                        "SMART_5_(Critical) Value 100", "SMART_9 Name : Power-On Hours", "CPU Name : Intel"});
  TStringList dest;
  // MakeSubList rewrites its source: a SMART line carrying both Name and Help keeps only the Help
  // part, while the SMART_9 line with no Help stays whole.
  MakeSubList(In, Ctx, src, dest, "S.M.A.R.T. HDD0", true);
  EXPECT_EQ(src[0], "SMART_5_(Critical) Help : Remapped sectors");
  EXPECT_EQ(src[2], "SMART_9 Name : Power-On Hours");
  Lines shown;
  for (const auto& line : dest)
    if (!line.empty()) shown.push_back(line);
  // A SMART group is titled by its key and the text after "Name : ". A key without SMART, like
  // CPU, is titled by the key alone.
  const Lines expected = {"G:SMART_5_(Critical) : Reallocated", "R:SMART_5_(Critical) Help : Remapped sectors",
                          "R:SMART_5_(Critical) Value 100",     "G:SMART_9 : Power-On Hours",
                          "R:SMART_9 Name : Power-On Hours",    "G:CPU",
                          "R:CPU Name : Intel"};
  EXPECT_EQ(shown, expected);
}

TEST_F(SectionsFixture, MarkupInKeysValuesAndTitlesIsEscaped) {
  In.SubListTemplate = TStringList(Lines{"G:{<GroupName>}", "I:{<GroupImg>}", "", "R:{<LineAttr>}{<Line>}", ""});
  In.ListTemplate = TStringList(Lines{"T:{<SectionName>}", "{<SectionData>}"});
  // The second line holds template tags as plain text. They must come out escaped, not filled.
  TStringList src(Lines{"<b>&\"| v<i>", "{<GroupImg>}{<Line>} x", "SMART_1 Name : <script> Help : a\"b"});
  TStringList rows, block;
  MakeSubList(In, Ctx, src, rows, "Sec", true);
  MakeSection(In, Ctx, rows, block, "A<&>\"|", true);
  Lines shown;
  for (const auto& line : block)
    if (!line.empty()) shown.push_back(line);
  // Titles and keys escape <, >, &, " and |. In a row, | becomes a line break followed by a space.
  const Lines expected = {"T:A&lt;&amp;&gt;&quot;&#124;",
                          "G:&lt;b&gt;&amp;&quot;&#124;",
                          "I:default.gif",
                          "R: bgcolor=M2&lt;b&gt;&&quot;<br>&nbsp; v&lt;i&gt;",
                          "G:{&lt;GroupImg&gt;}{&lt;Line&gt;}",
                          "I:default.gif",
                          "R: bgcolor=M1{&lt;GroupImg&gt;}{&lt;Line&gt;} x",
                          "G:SMART_1 : &lt;script&gt;",
                          "I:default.gif",
                          "R: bgcolor=M2SMART_1 Help : a&quot;b"};
  EXPECT_EQ(shown, expected);
}

TEST_F(SectionsFixture, MakeSectionFramesContentAndKeepsSortOnlyLinesForSections) {
  // The OnlySort line appears, with its tag removed, only when the last argument is true. The
  // whole SectionData line, "before" and "after" included, is replaced by the content lines.
  In.ListTemplate = TStringList(Lines{"A {<sNumber>} {<SectionName>}", "{<OnlySort>}only {<SectionName>}",
                                        "before {<SectionData>} after", "E {<sNumber>}"});
  TStringList content(Lines{"c1", "c2"});
  TStringList dest;
  Ctx.SNumber = 4;
  MakeSection(In, Ctx, content, dest, "Hardware", true);
  EXPECT_EQ(dest.Lines(), (Lines{"A 4 Hardware", "only Hardware", "c1", "c2", "E 4"}));
  // Each MakeSection call advances SNumber by one; the frame's lines all use the number it had on
  // entry.
  EXPECT_EQ(Ctx.SNumber, 5);

  content = TStringList(Lines{"c1", "c2"});
  MakeSection(In, Ctx, content, dest, "Drives", false);
  EXPECT_EQ(dest.Lines(), (Lines{"A 5 Drives", "c1", "c2", "E 5"}));
  EXPECT_EQ(Ctx.SNumber, 6);
}

TEST_F(SectionsFixture, EveryDataLineOfTheFrameGetsTheContent) {
  // The content is written twice here: every line carrying SectionData takes all of it, the
  // OnlySort one included when sort lines are kept.
  In.ListTemplate = TStringList(Lines{"{<SectionData>}", "mid", "{<OnlySort>}{<SectionData>}", "end"});
  TStringList content(Lines{"c1", "c2"});
  TStringList dest;
  MakeSection(In, Ctx, content, dest, "Hardware", true);
  EXPECT_EQ(dest.Lines(), (Lines{"c1", "c2", "mid", "c1", "c2", "end"}));
}

TEST_F(SectionsFixture, SortOnlyLineKeepsAtMost555CharactersAfterTheTag) {
  In.ListTemplate = TStringList(Lines{"{<OnlySort>}" + std::string(600, 'x')});
  TStringList dest, content;
  MakeSection(In, Ctx, content, dest, "Hardware", true);
  ASSERT_EQ(dest.Count(), 1);
  // 600 characters follow the tag, and only the first 555 are kept.
  EXPECT_EQ(dest[0], std::string(555, 'x'));
}

class SectionCreateTest : public SectionsFixture {
 protected:
  std::string ReportPath() {
    Lines lines = {"[Info]", "Computer_Name=PC", "[Windows_Devices]"};
    // Values run against the key order; Device_5 repeats Device_9's value in
    // other letter case, so the later one is dropped.
    for (int n = 0; n <= 12; ++n)
      lines.push_back("Device_" + std::to_string(n) + "=" + (n == 5 ? "ITEM 3" : "Item " + std::to_string(12 - n)));
    // The Hardware keys have no number and carry markup. Windows_StartUp and Internet are listed
    // sections whose values sort unlike their keys. Single has one key.
    const Lines rest = {"[Hardware]",     "Board Product=<b>P5K</b>",
                        "<i>CPU=Intel",   "Memory=2048",
                        "[Windows_StartUp]", "Zeta=zz run",
                        "Alpha=aa run",   "[Internet]",
                        "Proxy=proxy.local", "Mail=mail.local",
                        "[Single]",       "Only=one"};
    lines.insert(lines.end(), rest.begin(), rest.end());
    return WriteFile("report.ini", lines);
  }
};

TEST_F(SectionCreateTest, NumberedKeysAndListedSectionsShowSortedValuesOthersTheirLines) {
  TkvIniFile report(RealDisk(), ReportPath(), true);
  In.SectionNames = TStringList(Lines{"Single", "Windows_Devices", "Hardware", "Missing", "Windows_StartUp", "Internet"});
  SectionCreate(In, Ctx, report);

  // Group keys compare with letter case: "ITEM 3" makes a group of its own.
  Lines expected = {"T:Windows_Devices", "G:Item"};
  // Values sort without regard to letter case, "Item 2" before "ITEM 3" before "Item 4", while
  // "Item 7", Device_5's own value, never appears.
  for (const char* v : {"Item 0", "Item 1", "Item 10", "Item 11", "Item 12", "Item 2"})
    expected.push_back(std::string("R:") + v);
  expected.insert(expected.end(), {"G:ITEM", "R:ITEM 3", "G:Item"});
  for (const char* v : {"Item 4", "Item 5", "Item 6", "Item 8", "Item 9"}) expected.push_back(std::string("R:") + v);
  // Hardware shows its lines whole and escaped, each grouped by its text before the first space.
  // The two listed sections show only their values, sorted.
  const Lines rest = {"T:Hardware",
                      "G:Board",
                      "R:Board Product=&lt;b&gt;P5K&lt;/b&gt;",
                      "G:&lt;i&gt;CPU=Intel",
                      "R:&lt;i&gt;CPU=Intel",
                      "G:Memory=2048",
                      "R:Memory=2048",
                      "T:Windows_StartUp",
                      "G:aa",
                      "R:aa run",
                      "G:zz",
                      "R:zz run",
                      "T:Internet",
                      "G:mail.local",
                      "R:mail.local",
                      "G:proxy.local",
                      "R:proxy.local"};
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(Page(), expected);
  // Each shown section: one per group, then the end of its list, its frame
  // and the block itself.
  EXPECT_EQ(Ctx.SNumber, (3 + 3) + (3 + 3) + (2 + 3) + (2 + 3));
}

TEST_F(SectionCreateTest, SectionWithOneKeyOrNoSectionAddsNothing) {
  TkvIniFile report(RealDisk(), ReportPath(), true);
  // Single and Info each have one key and Missing is absent, so nothing is written and no number
  // is used.
  In.SectionNames = TStringList(Lines{"Single", "Missing", "Info"});
  SectionCreate(In, Ctx, report);
  EXPECT_TRUE(Ctx.OutHTML.Empty());
  EXPECT_EQ(Ctx.SNumber, 0);
}

}  // namespace
}  // namespace sections_test
