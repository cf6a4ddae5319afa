#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "template/Motherboard.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Reference lists written into a folder of their own for one test.
class ReferenceFolder {
 public:
  ReferenceFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) /
           ("varno_board_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    settings_.RefWinBIOS = (dir_ / "winBIOS").string();
    settings_.RefAwrdBios = (dir_ / "AwrdBios").string();
    settings_.RefAmiBios = (dir_ / "AmiBios").string();
    settings_.RefChipsets = (dir_ / "Chipsets").string();
    settings_.RefIntelID = (dir_ / "IntelID").string();
  }
  ~ReferenceFolder() { fs::remove_all(dir_); }

  void Write(const std::string& name, const Lines& lines) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    for (const auto& line : lines) out << line << "\r\n";
  }
  const TSettings& Settings() const { return settings_; }

 private:
  fs::path dir_;
  TSettings settings_;
};

const Lines kAwardMakers{"Q1 Queued", "A1 Abit Computer", "B2 Maker B2"};
const Lines kChipsets{
    "2A69K Intel 440BX",
    "2a69K lower-case code, never matched",
    "#AMI# Identifying old words",
    "OLDWORD Old chipset",
    "#AMI# Identifying chipsets",
    "AMIBIOS Generic AMI chipset",
    "815EP Intel 815EP",
};
const Lines kAmiMakers{"001131 Gigabyte Technology", "000000 Nobody"};
const Lines kIntel{
    "CA81010A.86AB Byte-first line",
    "CA81010A.86A_ Intel D815EEA",
    "ca81010a.86A a lower-case line",
    "CB12345.00 Intel Other",
};
const Lines kWinBios{"Some Vendor BIOS 1.0=Board Y", "Tricky=BIOS=Board=Z"};

// An AMI text: the first dash has a blank three characters before it, the
// maker code 001131 follows the second dash, and the last two dashes enclose
// the date 071595.
const std::string kAmiText = "AMIBIOS (C)2001 American Megatrends 62-0100-001131-00101111-071595-815EPx Rev 1";

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    refs_.Write("AwrdBios", kAwardMakers);
    refs_.Write("Chipsets", kChipsets);
    refs_.Write("AmiBios", kAmiMakers);
    refs_.Write("IntelID", kIntel);
    refs_.Write("winBIOS", kWinBios);
  }
  std::string Board(const std::string& bios) const { return TBoardLookup(RealDisk(), refs_.Settings()).Motherboard(bios); }

  ReferenceFolder refs_;
};

}  // namespace

TEST_F(BoardTest, ListsAreSortedAndChipsetsSplitAtTheLastAmiLine) {
  const TBoardLookup board(RealDisk(), refs_.Settings());
  EXPECT_EQ(board.AwardBiosList.Lines(), (Lines{"A1 Abit Computer", "B2 Maker B2", "Q1 Queued"}));
  EXPECT_EQ(board.ChipsetList.Lines(),
            (Lines{"#AMI# Identifying old words", "2A69K Intel 440BX", "2a69K lower-case code, never matched",
                   "OLDWORD Old chipset"}));
  EXPECT_EQ(board.AmiChipsetList.Lines(),
            (Lines{"#AMI# Identifying chipsets", "815EP Intel 815EP", "AMIBIOS Generic AMI chipset"}));
  EXPECT_TRUE(board.ChipsetList.Sorted());
}

TEST_F(BoardTest, SortedListsDropLinesEqualIgnoringCaseChipsetsKeepThem) {
  refs_.Write("AwrdBios", {"A1 Abit", "a1 ABIT", "A1 Abit"});
  refs_.Write("Chipsets", {"2A69K Intel", "2a69k INTEL"});
  const TBoardLookup board(RealDisk(), refs_.Settings());
  EXPECT_EQ(board.AwardBiosList.Lines(), (Lines{"A1 Abit"}));
  EXPECT_EQ(board.ChipsetList.Lines(), (Lines{"2A69K Intel", "2a69k INTEL"}));
  EXPECT_TRUE(board.AmiChipsetList.Empty());
}

TEST_F(BoardTest, AwardMakerAndChipsetFromTheCodeSegment) {
  EXPECT_EQ(Board("Award Modular BIOS v4.51PG 09/08/98-i440BX-W977-2A69KA1BC-00"), "Abit Computer Intel 440BX");
  EXPECT_EQ(Board("Award BIOS 09/08/98-i440BX-2A69KA1B-00"), "Abit Computer Intel 440BX");  // 8 characters
  // Phoenix texts count when "AWARD" follows.
  EXPECT_EQ(Board("Phoenix - AwardBIOS v6.00PG 09/08/98-i440BX-W977-2A69KA1BC-00"), "Abit Computer Intel 440BX");
  EXPECT_EQ(Board("Phoenix BIOS 09/08/98-i440BX-W977-2A69KA1BC-00"), "");
}

TEST_F(BoardTest, AwardSegmentWithALowerCaseLetterIsSkipped) {
  // "2a69KA1BC" would give the code A1; the next segment gives B2.
  EXPECT_EQ(Board("Award BIOS 09/08/98-i440BX-2a69KA1BC-2A69KB2CD-00"), "Maker B2 Intel 440BX");
}

TEST_F(BoardTest, AwardListedMakerUnlistedChipset) {
  EXPECT_EQ(Board("Award BIOS 09/08/98-i440BX-W977-2A69ZA1BC-00"), "Abit Computer 2A69Z I440BX");
  // The first segment is not followed by a dash within 12 characters.
  EXPECT_EQ(Board("Award BIOS 09/08/98-i440BXTOOLONGX-2A69ZA1BC-00"), "Abit Computer 2A69Z");
}

TEST_F(BoardTest, AwardUnlistedMakerFallsBackOnTheFirstSegment) {
  EXPECT_EQ(Board("Award BIOS 01/01/99-VIA694-2A6LGZ9AC-00"), "Unknown VIA694");
  EXPECT_EQ(Board("Award BIOS <v1> 01/01/99-VIA694-2A6LGZ9AC-00"), "ASUS VIA694");
  EXPECT_EQ(Board("Award BIOS 01/01/99-VIA694"), "");
}

TEST_F(BoardTest, MakerNamedInTheTextWins) {
  EXPECT_EQ(Board("Award BIOS ASUS P2B 1010 09/08/98-i440BX-W977-2A69KA1BC-00"),
            "ASUS P2B 1010 09/08/98-I440BX-W977-2A69KA1BC-00");
  EXPECT_EQ(Board("award bios asus p2b"), "ASUS P2B");  // upper-cased by the Award step
  EXPECT_EQ(Board("BIOS for COMPAQ Deskpro"), "COMPAQ Deskpro");
  EXPECT_EQ(Board("ASUS " + kAmiText), "ASUS " + kAmiText);
  EXPECT_EQ(Board("Asus board"), "");  // case-sensitive outside Award texts
}

TEST_F(BoardTest, AmiMakerDetailDateAndChipset) {
  // Detail " Megatrends ", then the chipset word 815EPx up to the blank and
  // the date as month/day/year, then the first chipset word of the text in
  // list order (815EP before AMIBIOS).
  EXPECT_EQ(Board(kAmiText), "Gigabyte Technology Megatrends  Chipset/BIOS:815EPx 07/15/95 Intel 815EP");
}

TEST_F(BoardTest, AmiWithoutMakerLineStillWritesChipsetAndBios) {
  const std::string text = "AMIBIOS (C)2001 American Megatrends 62-0100-999999-00101111-071595-P4X";
  EXPECT_EQ(Board(text), "Chipset/BIOS:P4X 07/15/95 Generic AMI chipset");
}

TEST_F(BoardTest, AmiShortTextsAndMissingDashes) {
  // First dash at or before position 30: no detail text.
  EXPECT_EQ(Board("AMIBIOS 62-0100-001131-0010-X"), "Gigabyte Technology Generic AMI chipset");
  // No blank three characters before the first dash: not an AMI text.
  EXPECT_EQ(Board("AMIBIOS 620-0100-001131-X"), "");
  // No second dash within 200 characters: the step ends without a result.
  EXPECT_EQ(Board("AMIBIOS 62-" + std::string(250, 'x') + "-001131"), "");
}

TEST_F(BoardTest, AmiWithoutAmiPartInChipsets) {
  refs_.Write("Chipsets", {"2A69K Intel 440BX", "815EP Intel 815EP"});
  EXPECT_EQ(Board(kAmiText), "Gigabyte Technology Megatrends  Chipset/BIOS:815EPx 07/15/95");
}

TEST_F(BoardTest, IntelIdentifierOnTwelveOrNineCharacters) {
  // The first line in list order that begins with the identifier, matched
  // case-sensitively: "_" sorts before "B" with letter case ignored.
  EXPECT_EQ(Board("BIOS $IBIOSI$CA81010A.86A_.0048.P09"), "CA81010A.86A_ Intel D815EEA");
  // Twelve characters match both lines; the byte-wise smaller one is not
  // the first in the list.
  EXPECT_EQ(Board("BIOS $IBIOSI$CA81010A.86AB.0048"), "CA81010A.86A_ Intel D815EEA");
  EXPECT_EQ(Board("BIOS $IBIOSI$CA81010A.99X.0048"), "CA81010A.99X Compatible with CA81010A.86A_ Intel D815EEA");
  EXPECT_EQ(Board("BIOS $IBIOSI$ZZ0001.01"), "Unknown Intel Motherboard ZZ0001.01");
  EXPECT_EQ(Board("BIOS $IBIOSI$"), "Unknown Intel Motherboard ");
}

TEST_F(BoardTest, WinBiosMatchesInAnyLetterCase) {
  EXPECT_EQ(Board("SOME vendor bios 1.0"), "Board Y");
  EXPECT_EQ(Board("  Some Vendor BIOS 1.0 "), "Board Y");  // the text is trimmed first
  EXPECT_EQ(Board("Some Vendor BIOS 1.0x"), "");
  EXPECT_EQ(Board("Some Vendor BIOS"), "");
  EXPECT_EQ(Board("tricky"), "BIOS=Board=Z");
  EXPECT_EQ(Board("TRICKY=BIOS"), "BIOS=Board=Z");  // begins with "TRICKY=BIOS="
}

TEST(Board, MissingFilesGiveEmptyLists) {
  TSettings settings;
  settings.RefWinBIOS = "/nonexistent/winBIOS";
  const TBoardLookup board(RealDisk(), settings);
  EXPECT_TRUE(board.WinBiosList.Empty());
  EXPECT_TRUE(board.ChipsetList.Empty());
  EXPECT_EQ(board.Motherboard("Award BIOS 09/08/98-i440BX-W977-2A69KA1BC-00"), "");
  EXPECT_EQ(board.Motherboard(kAmiText), "");
  EXPECT_EQ(board.Motherboard("ASUS P2B"), "ASUS P2B");
  EXPECT_EQ(board.Motherboard("$IBIOSI$CA81"), "Unknown Intel Motherboard CA81");
  EXPECT_EQ(board.Motherboard(""), "");
}

TEST(PrefixIndex, FirstLineInListOrderBeginningWithTheKey) {
  TStringList list({"b1", "ab", "AB2", "aB", "ab3", "c"});
  list.SetSorted(true);  // ab, aB, AB2, ab3, b1, c
  const TPrefixIndex exact(list, false);
  EXPECT_EQ(list[exact.First("ab")], "ab");
  EXPECT_EQ(list[exact.First("AB")], "AB2");
  EXPECT_EQ(list[exact.First("aB")], "aB");
  EXPECT_EQ(exact.First("Ab"), -1);
  EXPECT_EQ(exact.First(""), -1);
  EXPECT_EQ(exact.First("zz"), -1);
  const TPrefixIndex upper(list, true);
  EXPECT_EQ(list[upper.First("AB")], "ab");
  EXPECT_EQ(list[upper.First("AB3")], "ab3");
  EXPECT_EQ(upper.First("ab"), -1);
}

TEST(WordMatcher, FirstLineWhoseWordOccursInTheText) {
  const TStringList list({"zeta Z", "ETA E", "noblank", " empty word", "TA T", "BETA B"});
  const TWordMatcher words(list);
  EXPECT_EQ(words.FirstOccurring("xBETAx"), 1);  // ETA (line 1) before TA and BETA
  EXPECT_EQ(words.FirstOccurring("ZETA"), 0);    // words are upper-cased
  EXPECT_EQ(words.FirstOccurring("TAB"), 4);
  EXPECT_EQ(words.FirstOccurring("zeta noblank"), -1);
  EXPECT_EQ(words.FirstOccurring(""), -1);
}
