/*
 * Checks SortPages, which writes sortN.htm for each non-empty sort list 1 to 5, using the page
 * template sh_sort.txt and the group template sh_sort_l.txt. Each entry is
 * "key|text|subtext|hint|file|", and entries are listed by key. Entries sharing a text form a
 * group, written as the group template's three head lines, one item line each and a footer line; a
 * lone entry fills the page template's data line instead. Group numbers start at 1000 and continue
 * from page to page. The heading gets the page's name and image, while the tail is written as it
 * stands.
 */
#include <gtest/gtest.h>

#include "convert/SortPages.h"
#include "storage/Errors.h"
#include "tests/PageFixture.h"

using Lines = std::vector<std::string>;

namespace {

class SortPagesTest : public PageFixture {
 protected:
  // The group template lines are, in order, three head lines, the item line and the footer; the
  // sixth line is not used. The item line's {<sNumber>} is left unfilled.
  SortPagesTest() {
    WriteTemplate("sh_sort.txt", {"<h1>{<SortName>} {<SortImg>}</h1>",
                                  "<tr>{<SortData>}<td>{<SortText>};{<SubSortText>};{<sortHint>};{<FileName>}</td>",
                                  "{<Sign>} {<sNumber>} {<SortText>}"});
    WriteTemplate("sh_sort_l.txt", {"H0 {<sNumber>} {<SortText>}", "H1 {<sNumber>}", "H2 {<SortText>}",
                                    "I {<SortText>};{<SubSortText>};{<sortHint>};{<FileName>} {<sNumber>}", "F",
                                    "ignored"});
  }
  static constexpr const char* kHeadLine = "<h1>{<SortName>} {<SortImg>}</h1>";
  // The page template's last line; its tags stay unfilled, so it ends each page verbatim.
  static constexpr const char* kTail = "{<Sign>} {<sNumber>} {<SortText>}";
};

// bob's three entries form group 1000 in key order pc1, pc2, pc3, though they were filled out of
// order. zed's single entry comes after bob by key and uses the data line.
TEST_F(SortPagesTest, OneUserOnThreeComputersFormsAGroupAndALoneComputerASingleLine) {
  Fill(Lists.SortLists[2], {"zed_pc4|zed|pc4|IP: 4|pc4.txt|", "bob_pc2|bob|pc2|IP: 2|pc2.txt|",
                           "bob_pc1|bob|pc1|IP: 1|pc1.txt|", "bob_pc3|bob|pc3|IP: 3|pc3.txt|"});
  Make(SortPages);

  EXPECT_FALSE(PageExists("sort1.htm"));  // an empty list gives no page
  EXPECT_EQ(ReadPage("sort2.htm"), (Lines{"<h1>User Login m_user</h1>",
                                          "H0 1000 bob",
                                          "H1 1000",
                                          "H2 bob",
                                          "I bob;pc1;IP: 1;pc1.txt {<sNumber>}",
                                          "I bob;pc2;IP: 2;pc2.txt {<sNumber>}",
                                          "I bob;pc3;IP: 3;pc3.txt {<sNumber>}",
                                          "F",
                                          "<tr> <td>zed;pc4;IP: 4;pc4.txt</td>",
                                          // the sort pages fill no tag of their own beyond the entry tags
                                          kTail}));
}

// "PC" and "pc" differ in case, so they stay two single entries. alpha's group on page 1 takes
// 1000, so page 4's group takes 1001.
TEST_F(SortPagesTest, LetterCaseVariantsAreSeparateEntriesAndGroupNumbersRunOverPages) {
  Fill(Lists.SortLists[1], {"pc_2|pc|2|h2|f2|", "alpha_1|alpha|1|h1|a1|", "PC_1|PC|1|h3|f3|", "alpha_2|alpha|2|h4|a2|"});
  Fill(Lists.SortLists[4], {"010_x|10.0.0.1|x|hx|x1|", "010_y|10.0.0.1|y|hy|y1|"});
  Make(SortPages);

  EXPECT_EQ(ReadPage("sort1.htm"), (Lines{"<h1>Computer Name m_computer</h1>", "H0 1000 alpha", "H1 1000",
                                          "H2 alpha", "I alpha;1;h1;a1 {<sNumber>}", "I alpha;2;h4;a2 {<sNumber>}",
                                          "F", "<tr> <td>PC;1;h3;f3</td>", "<tr> <td>pc;2;h2;f2</td>", kTail}));
  // The group of page 4 is the second group of the phase.
  EXPECT_EQ(ReadPage("sort4.htm"),
            (Lines{"<h1>IP-address m_ip</h1>", "H0 1001 10.0.0.1", "H1 1001", "H2 10.0.0.1",
                   "I 10.0.0.1;x;hx;x1 {<sNumber>}", "I 10.0.0.1;y;hy;y1 {<sNumber>}", "F", kTail}));
}

// Entries with an empty text sort first. They get item lines and one footer, but no head lines.
TEST_F(SortPagesTest, EmptyGroupTextsAtTheStartAreItemsClosedByOneFooter) {
  Fill(Lists.SortLists[2],
       {"bob_pc3|bob|pc3|h3|f3|", "_pc1||pc1|h1|f1|", "bob_pc4|bob|pc4|h4|f4|", "_pc2||pc2|h2|f2|"});
  Make(SortPages);

  EXPECT_EQ(ReadPage("sort2.htm"),
            (Lines{"<h1>User Login m_user</h1>", "I ;pc1;h1;f1 {<sNumber>}", "I ;pc2;h2;f2 {<sNumber>}", "F",
                   // closing the nameless run advanced the group number
                   "H0 1001 bob", "H1 1001", "H2 bob", "I bob;pc3;h3;f3 {<sNumber>}", "I bob;pc4;h4;f4 {<sNumber>}",
                   "F", kTail}));
}

// Each data line writes the whole list again, with the single entry through that line and the
// group through the group template.
TEST_F(SortPagesTest, TwoDataLinesWriteTheListTwiceWithTheFirstSingleEntryLine) {
  WriteTemplate("sh_sort.txt", {"X{<SortData>}{<SortText>}", "Y{<SortData>}{<SortText>}"});
  Fill(Lists.SortLists[1], {"a_1|a|1|h|fa|", "b_1|b|1|h|fb1|", "b_2|b|2|h|fb2|"});
  Make(SortPages);

  EXPECT_EQ(ReadPage("sort1.htm"),
            (Lines{"X a", "H0 1000 b", "H1 1000", "H2 b", "I b;1;h;fb1 {<sNumber>}", "I b;2;h;fb2 {<sNumber>}", "F",
                   // the second pass leaves the still open group first, which counts as a group
                   "X a", "H0 1001 b", "H1 1001", "H2 b", "I b;1;h;fb1 {<sNumber>}", "I b;2;h;fb2 {<sNumber>}",
                   "F"}));
}

// Page 3's keys begin with the date as year.month.day, and the list is written in descending key
// order, latest date first.
TEST_F(SortPagesTest, Page3ListsTheLatestRecordDateFirst) {
  Fill(Lists.SortLists[3], {"2003.11.12_pcB|12.11.2003|pcB|hB|b.txt|", "2004.03.05_pcA|5.3.2004|pcA|hA|a.txt|",
                           "2004.01.20_pcC|20.1.2004|pcC|hC|c.txt|"});
  Make(SortPages);

  EXPECT_EQ(ReadPage("sort3.htm"),
            (Lines{"<h1>Logon date m_date</h1>", "<tr> <td>5.3.2004;pcA;hA;a.txt</td>",
                   "<tr> <td>20.1.2004;pcC;hC;c.txt</td>", "<tr> <td>12.11.2003;pcB;hB;b.txt</td>", kTail}));
}

// With 2 or 299 input files, two pauses of 300 are made here; with 300, none. The progress bar and
// process name end on the last page written, page 3.
TEST_F(SortPagesTest, ProgressLogAndPausesFollowThePages) {
  struct Case {
    int inputFiles;
    size_t pauses;
  };
  for (const Case c : {Case{2, 2}, Case{299, 2}, Case{300, 0}}) {
    SCOPED_TRACE(c.inputFiles);
    // The fixture is reused across cases, so every list is cleared and refilled.
    for (int n = 1; n <= 5; ++n) Lists.SortLists[n].Clear();
    Fill(Lists.SortLists[1], {"a|a|a|a|a|"});
    Fill(Lists.SortLists[3], {"b|b|b|b|b|", "c|c|c|c|c|"});
    Platform.Pauses.clear();

    Make(SortPages, c.inputFiles);

    EXPECT_EQ(Platform.Pauses, std::vector<int>(c.pauses, 300));
    EXPECT_EQ(Progress.Text(), "Sort [3]");
    EXPECT_EQ(Progress.Position(), 4);
    EXPECT_EQ(Progress.Max(), 12);
    EXPECT_EQ(Progress.Color(), clBlue);
    EXPECT_EQ(Progress.ProgressColor(), clSortYellow);
    EXPECT_EQ(ProcName, "Sort_3");
  }
  // The log gets a line with the line count for each page written, and none for the empty list 2.
  const std::string log = LogText();
  EXPECT_NE(log.find("Sort [1], 1 lines"), std::string::npos);
  EXPECT_NE(log.find("Sort [3], 2 lines"), std::string::npos);
  EXPECT_EQ(log.find("Sort [2]"), std::string::npos);
}

// A missing group template throws EFOpenError once a group (two "a" entries on page 1) must be
// written.
TEST_F(SortPagesTest, MissingTemplateOrFooterLineFails) {
  Fill(Lists.SortLists[1], {"a|a|1|h|f1|", "a|a|2|h|f2|"});
  Settings.TplSortLine = Tpl("none.txt");
  try {
    Make(SortPages);
    FAIL() << "no error";
  } catch (const EVarnoError& e) {
    EXPECT_EQ(e.ClassName(), "EFOpenError");
  }

  // Without the footer line singles still work; the first group fails.
  Settings.TplSortLine = Tpl("sh_sort_l.txt");
  // This four-line group template has no footer line.
  WriteTemplate("sh_sort_l.txt", {"H0", "H1", "H2", "I {<SubSortText>}"});
  Lists.SortLists[2].Add("u1|u1|x|h|f|");
  // Only the single entry on page 2 remains, giving three lines: the heading, its data line and
  // the tail.
  Lists.SortLists[1].Clear();
  Make(SortPages);
  EXPECT_EQ(ReadPage("sort2.htm").size(), 3u);

  Lists.SortLists[1].Add("a|a|1|h|f1|");
  Lists.SortLists[1].Add("a|a|2|h|f2|");
  // With a group to write, the missing footer line throws EStringListError.
  try {
    Make(SortPages);
    FAIL() << "no error";
  } catch (const EVarnoError& e) {
    EXPECT_EQ(e.ClassName(), "EStringListError");
  }
}

}  // namespace
