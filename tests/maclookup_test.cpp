#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "template/MacLookup.h"

namespace {

std::string Prefix(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", i * 16);
  return buf;
}

// 350 makers in ascending order of their prefixes ("000010", "000020", ...);
// each name follows a separator blank.
std::vector<std::string> VendorLines() {
  std::vector<std::string> lines;
  for (int i = 1; i <= 350; ++i) lines.push_back(Prefix(i) + " Maker" + std::to_string(i));
  return lines;
}

}  // namespace

TEST(AcceptMAC, ExactlyTwelveCharacters) {
  EXPECT_TRUE(AcceptMAC("00A0C9123456"));
  EXPECT_TRUE(AcceptMAC("zz:zz:zz:zz:"));
  EXPECT_FALSE(AcceptMAC("00A0C912345"));
  EXPECT_FALSE(AcceptMAC("00A0C91234567"));
  EXPECT_FALSE(AcceptMAC("?"));
  EXPECT_FALSE(AcceptMAC(""));
}

TEST(MAClist, FindsMakersThroughCoarseAndFineSearch) {
  const TStringList vendors(VendorLines());
  // Separator blank after the prefix: two blanks after "(".
  EXPECT_EQ(MAClist(vendors, Prefix(1) + "123456"), "(  Maker1 )");
  EXPECT_EQ(MAClist(vendors, Prefix(150) + "ABCDEF"), "(  Maker150 )");  // between step points
  EXPECT_EQ(MAClist(vendors, Prefix(201) + "ABCDEF"), "(  Maker201 )");  // at step point 200
  EXPECT_EQ(MAClist(vendors, Prefix(350) + "000000"), "(  Maker350 )");  // past the last step point
  EXPECT_EQ(MAClist(vendors, Prefix(320)), "(  Maker320 )");
  EXPECT_EQ(MAClist(vendors, "000001000000"), "");  // below line 0
  EXPECT_EQ(MAClist(vendors, "FFFFFF000000"), "");  // above every line
  EXPECT_EQ(MAClist(vendors, Prefix(3).substr(0, 5)), "(  Maker3 )");  // short key: first line beginning with it
  EXPECT_EQ(MAClist(vendors, ""), "");
  EXPECT_EQ(MAClist(TStringList(), Prefix(1) + "123456"), "");
}

TEST(MAClist, LowerCaseAddressFindsTheSameMaker) {
  const TStringList vendors({"00000A Zero", "0001A0 Upper maker", "00A0C9 Intel"});
  EXPECT_EQ(MAClist(vendors, "00a0c9123456"), "(  Intel )");
  EXPECT_EQ(MAClist(vendors, "0001a0ffffff"), MAClist(vendors, "0001A0FFFFFF"));
  EXPECT_EQ(MAClist(vendors, "00000a123456"), "(  Zero )");
}

TEST(MAClist, StepPointEqualToTheKeyIsTakenAtOnce) {
  // Lines 99 and 100 share a prefix: the step point 100 equals the key and
  // the fine search starts there.
  std::vector<std::string> lines = VendorLines();
  lines[99] = Prefix(100) + "Before";
  lines[100] = Prefix(100) + "StepPoint";
  EXPECT_EQ(MAClist(TStringList(lines), Prefix(100) + "000000"), "( StepPoint )");
  // Line 0 equal to the key is found at once as well.
  EXPECT_EQ(MAClist(TStringList(lines), Prefix(1) + "000000"), "(  Maker1 )");
}

TEST(MAClist, KeyBelowLineZeroLooksAtLineZeroOnly) {
  // A list out of order misses makers: the key is below line 0, so the
  // matching line further down is never read.
  const TStringList vendors({"000010 First", "000020 Second", "000001 Misplaced"});
  EXPECT_EQ(MAClist(vendors, "000001AAAAAA"), "");
}

TEST(MAClist, NameKeepsAtMost555Characters) {
  const TStringList vendors({"00A0C9" + std::string(600, 'n')});
  EXPECT_EQ(MAClist(vendors, "00A0C9000000"), "( " + std::string(555, 'n') + " )");
}
