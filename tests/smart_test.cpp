/*
 * Checks how the S.M.A.R.T. section turns a report's per-disk keys into page lines, using a
 * reference file named SMART. The reference's [Main] section picks the language section by
 * ParamName, and may replace the critical attribute list and name the record treated as default.
 * Each language section maps attribute numbers to names, "h" keys to help texts and "<V>"-style
 * keys to value labels, with [ENG] as the fallback. SmartTest writes that file and loads it into
 * In.Smart before the section runs. Page() then shows a T: line per shown disk, a G: line per
 * group and R: lines for its rows, while Ctx.SNumber keeps a count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SectionsFixture.h"
#include "template/Sections.h"
#include "template/Smart.h"

namespace sections_test {
namespace {

using Lines = std::vector<std::string>;

// windows-1251 texts of the default-valued group.
const std::string kZeroTitle =
    "SMART_Zero : \xCF\xF0\xEE\xEF\xF3\xF9\xE5\xED\xED\xFB\xE5 (\xED\xF3\xEB\xE5\xE2\xFB\xE5) "
    "\xE0\xF2\xF0\xE8\xE1\xF3\xF2\xFB";
// Both texts come from the code, not from the reference file: neither test's file holds them, yet
// both pages show them.
const std::string kZeroHelpRow =
    "SMART_Zero Help : \xC0\xF2\xF0\xE8\xE1\xF3\xF2\xFB \xF1 \xE7\xED\xE0\xF7\xE5\xED\xE8\xE5\xEC "
    "&quot;\xEF\xEE \xF3\xEC\xEE\xEB\xF7\xE0\xED\xE8\xFE&quot;";

class SmartTest : public SectionsFixture {
 protected:
  // Writes the reference list and loads it, as the run does before its pass.
  void WriteReference() {
    WriteFile("SMART", {"[Main]", "ParamName=RUS", "[RUS]", "<V>=Znach", "unknown=Nezvestno",
                        "1=Raw Read Error <rus>", "1h=help one", "12=", "[ENG]", "<V>=Value in ENG",
                        "1=Raw Read Error", "4=Start/Stop Count", "5=Reallocated", "9=Power-On Hours",
                        "12=Power Cycles", "18=Head Health", "194=Temperature", "194h=\"  Temp help  \""});
    In.Smart = TSmartLookup(RealDisk(), SmartPath());
  }

  // Disk 0 covers the cases: critical attributes 1 and 5, a record with only "<V>" and "<W>" (13),
  // one without "<R>" (18), a default record (9) and number 256, which gets no group. Of disks 1,
  // 2 and 4, only disk 2 is shown, and its key 3, which has no values, adds nothing.
  std::string WriteReport() {
    return WriteFile("report.ini", {"[S.M.A.R.T.]",
                                    "HDD0_Info=Disk <A>",
                                    "HDD0_1=<V>100 <W>99 <T>6 <R>12",
                                    "HDD0_4=<V>98 <W>97 <T>20 <R>5",
                                    "HDD0_5=<V>100 <W>100 <T>0 <R>0",
                                    "HDD0_9=<V>100 <W>100 <T>0 <R>0",
                                    "HDD0_13=<V>100 <W>100",
                                    "HDD0_18=<V>50 <W>40 <T>10",
                                    "HDD0_194=<V>98 <W>90 <T>36 <R>12",
                                    "HDD0_256=<V>1 <W>1 <T>1 <R>1",
                                    "HDD1_Info=x",
                                    "HDD1_1=<V>1 <W>1 <T>1 <R>1",
                                    "HDD2_Info=Second",
                                    "HDD2_3=x",
                                    "HDD2_7=<V>1 <W>2 <T>3 <R>4",
                                    "HDD4_Info=Fifth",
                                    "HDD4_1=<V>1 <W>1 <T>1 <R>1"});
  }
};

// With no critical list in the file, 1 and 5 are marked critical. Attributes with a help text get
// a Help row and the others a Name row, and 194's quoted, padded help is shown trimmed and without
// quotes.
TEST_F(SmartTest, DisksAttributesCriticalMarksAndTheDefaultGroup) {
  WriteReference();
  TkvIniFile report(RealDisk(), WriteReport(), true);
  In.SectionNames = TStringList(Lines{"S.M.A.R.T."});
  SectionCreate(In, Ctx, report);

  const Lines expected = {
      "T:S.M.A.R.T. HDD0",
      "G:HDD_Info",
      "R:HDD_Info Disk &lt;A&gt;",
      "G:SMART_1_(Critical) : Raw Read Error &lt;rus&gt;",
      "R:SMART_1_(Critical) Help : help one",
      "R:SMART_1_(Critical) Znach 100 Worst 99 Treshhold 6",
      "R:SMART_1_(Critical) Raw 12",
      "G:SMART_4 : Start/Stop Count",
      "R:SMART_4 Name : Start/Stop Count",
      "R:SMART_4 Znach 98 Worst 97 Treshhold 20",
      "R:SMART_4 Raw 5",
      // Attribute 5 keeps its own group although its record is a default one.
      "G:SMART_5_(Critical) : Reallocated",
      "R:SMART_5_(Critical) Name : Reallocated",
      "R:SMART_5_(Critical) Znach 100 Worst 100 Treshhold 0",
      "R:SMART_5_(Critical) Raw 0",
      // Only part of a default record: a real value. No name in either section.
      "G:SMART_13 : Nezvestno",
      "R:SMART_13 Name : Nezvestno",
      "R:SMART_13 Znach 100 Worst 100",
      // No raw value: no raw line.
      "G:SMART_18 : Head Health",
      "R:SMART_18 Name : Head Health",
      "R:SMART_18 Znach 50 Worst 40 Treshhold 10",
      "G:SMART_194 : Temperature",
      "R:SMART_194 Help : Temp help",
      "R:SMART_194 Znach 98 Worst 90 Treshhold 36",
      "R:SMART_194 Raw 12",
      "G:" + kZeroTitle,
      "R:" + kZeroHelpRow,
      "R:SMART_Zero  9 : Power-On Hours",
      "T:S.M.A.R.T. HDD2",
      "G:HDD_Info",
      "R:HDD_Info Second",
      "G:SMART_7 : Nezvestno",
      "R:SMART_7 Name : Nezvestno",
      "R:SMART_7 Znach 1 Worst 2 Treshhold 3",
      "R:SMART_7 Raw 4",
  };
  // The count below takes 8 groups on disk 0 (Info, 1, 4, 5, 13, 18, 194 and Zero) and 2 on disk 2
  // (Info and 7), plus 3 per block: 11 + 5 = 16.
  EXPECT_EQ(Page(), expected);
  // Each block: one per group, then the end of its list, its frame and itself.
  EXPECT_EQ(Ctx.SNumber, (8 + 3) + (2 + 3));
}

// With no ParamName, [ENG] is used. "critical=,4," replaces the default list, so 4 is critical and
// 1 is not. SkipThis sets the default record, so 1, whose values are all 1, joins the zero group,
// while 9 (100/100/0/0) gets its own group. "<R>" and "<T>" are renamed, and "<V>" keeps "Value".
TEST_F(SmartTest, MainSectionReplacesLanguageCriticalListAndDefaultRecords) {
  WriteFile("SMART", {"[Main]", "critical=,4,", "SkipThis=<V>1 <W>1 <T>1 <R>1", "[ENG]", "<R>=Roh", "<T>=Grenze",
                      "1=One", "4=Four", "9=Nine"});
  In.Smart = TSmartLookup(RealDisk(), SmartPath());
  TkvIniFile report(RealDisk(), WriteFile("report.ini", {"[S.M.A.R.T.]", "HDD3_Info=last", "HDD3_1=<V>1 <W>1 <T>1 <R>1",
                                             "HDD3_4=<V>2 <W>2 <T>2 <R>2", "HDD3_9=<V>100 <W>100 <T>0 <R>0"}), true);
  SectionSMART(In, Ctx, report);
  const Lines expected = {"T:S.M.A.R.T. HDD3",
                          "G:HDD_Info",
                          "R:HDD_Info last",
                          "G:SMART_4_(Critical) : Four",
                          "R:SMART_4_(Critical) Name : Four",
                          "R:SMART_4_(Critical) Value 2 Worst 2 Grenze 2",
                          "R:SMART_4_(Critical) Roh 2",
                          "G:SMART_9 : Nine",
                          "R:SMART_9 Name : Nine",
                          "R:SMART_9 Value 100 Worst 100 Grenze 0",
                          "R:SMART_9 Roh 0",
                          "G:" + kZeroTitle,
                          "R:" + kZeroHelpRow,
                          "R:SMART_Zero  1 : One"};
  EXPECT_EQ(Page(), expected);
}

// No SMART file is written, so the section writes nothing and its counter stays at zero.
TEST_F(SmartTest, MissingReferenceFileShowsNoBlocks) {
  TkvIniFile report(RealDisk(), WriteReport(), true);
  In.Smart = TSmartLookup(RealDisk(), SmartPath());
  SectionSMART(In, Ctx, report);
  EXPECT_TRUE(Ctx.OutHTML.Empty());
  EXPECT_EQ(Ctx.SNumber, 0);
}

// Without a reference, a name lookup gives "unknown" and a help lookup (an "h" key) gives an empty
// text.
TEST_F(SmartTest, AttributeTextFallsBackToEnglishThenToTheUnknownName) {
  const TSmartLookup none;
  EXPECT_EQ(none.AttrText("1"), "unknown");  // no reference loaded
  EXPECT_EQ(none.AttrText("1h"), "");

  WriteReference();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1", "Raw Read Error <rus>"},  // the chosen language
      {"1h", "help one"},
      {"194", "Temperature"},  // missing there: English
      {"194h", "  Temp help  "},
      {"12", ""},  // present but empty in the chosen language: no fallback
      {"7", "Nezvestno"},  // missing everywhere
      {"7h", ""},
  };
  // Each key is reported beside a failure.
  for (const auto& [key, text] : cases) EXPECT_EQ(In.Smart.AttrText(key), text) << key;
}

}  // namespace
}  // namespace sections_test
