/*
 * Checks the address helpers against worked inputs. ConvertIP turns dotted text into a zero-padded
 * form that sorts as text. GetIPsubnetName looks that form up in "low-high=name" lines whose
 * bounds are already in that form. NormaliseIpSubnets rewrites such lines into that form, and its
 * output feeds straight into the lookup.
 */
#include <gtest/gtest.h>

#include <string>

#include "page/IpAddress.h"

TEST(ConvertIP, GroupsPaddedToThreeCharacters) {
  struct Case {
    std::string text;
    std::string normal;
  };
  // Only the first three groups and the last one are kept. Empty middle groups stay empty, while
  // an empty last group becomes 000, as "10.5" -> "010...005" and "" -> "...000" show.
  const Case cases[] = {
      {"192.168.0.1", "192.168.000.001"},
      {"10.0.0.5", "010.000.000.005"},
      {"10.1.2.3.4", "010.001.002.004"},      // groups between the third and the last dropped
      {"10.1.2.3.4.5.6", "010.001.002.006"},
      {"", "...000"},
      {"&nbsp;", "...&nbsp;"},
      {"10.5", "010...005"},
      {"1000.1.1.1", "1000.001.001.001"},
      {"a.b.c.d", "00a.00b.00c.00d"},          // groups are not checked for digits
      {"1.2.3.", "001.002.003.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertIP(c.text), c.normal) << c.text;
  // Normal forms sort as text: a four-digit group sorts before 255.
  EXPECT_LT(ConvertIP("1000.1.1.1"), ConvertIP("255.1.1.1"));
  // Padding makes "9" and "10" compare as "009" < "010", which matches number order for groups of
  // up to three digits.
  EXPECT_LT(ConvertIP("9.1.1.1"), ConvertIP("10.1.1.1"));
}

TEST(ConvertIP, RestAfterAGroupKeepsAtMost555Characters) {
  // Once a dot is seen, the rest is cut to 555 characters. Without any dot the whole text becomes
  // the last group and stays 600 long.
  EXPECT_EQ(ConvertIP("1." + std::string(600, '7')), "001..." + std::string(555, '7'));
  EXPECT_EQ(ConvertIP(std::string(600, '7')), "..." + std::string(600, '7'));
}

TEST(GetIPsubnetName, FirstRangeHoldingTheAddress) {
  // The name is everything after the first "=", so "Ten net-work=x" keeps its own dash and equals
  // sign.
  const TStringList subnets({"192.168.001.000-192.168.001.255=Office", "192.168.001.128-192.168.002.255=Lab",
                             "010.000.000.000-010.255.255.255=Ten net-work=x"});
  EXPECT_EQ(GetIPsubnetName(subnets, "192.168.1.0"), "Office");
  EXPECT_EQ(GetIPsubnetName(subnets, "192.168.1.255"), "Office");  // bounds inclusive, first line wins
  EXPECT_EQ(GetIPsubnetName(subnets, "192.168.2.1"), "Lab");
  EXPECT_EQ(GetIPsubnetName(subnets, "192.168.3.1"), "UnNamed subNet(s)");
  EXPECT_EQ(GetIPsubnetName(subnets, "10.20.30.40"), "Ten net-work=x");
  // "&nbsp;" normalises to "...&nbsp;", which lies below every bound because "." sorts before the
  // digits.
  EXPECT_EQ(GetIPsubnetName(subnets, "&nbsp;"), "UnNamed subNet(s)");
  EXPECT_EQ(GetIPsubnetName(TStringList(), "10.0.0.1"), "UnNamed subNet(s)");
}

TEST(GetIPsubnetName, LinesWithoutDashOrEqualsNeverMatch) {
  const TStringList subnets({"000.000.000.000 999.999.999.999=NoDash", "000.000.000.000-999.999.999.999",
                             "=Empty-", "000.000.000.000-999.999.999.999=All"});
  EXPECT_EQ(GetIPsubnetName(subnets, "10.0.0.1"), "All");
  // "=" before "-": the upper bound is empty, so only an empty key could fit.
  EXPECT_EQ(GetIPsubnetName(TStringList({"=Empty-"}), "1.1.1.1"), "UnNamed subNet(s)");
}

TEST(NormaliseIpSubnets, BothBoundsInNormalFormRestKept) {
  TStringList subnets({"10.0.0.1-10.0.0.255=Lab", "192.168.0.1-192.168.1.255=Department Name demo-1",
                       "10.0.0.1-10.0.0.255", "no range here", "1.2.3.4=a-b", ""});
  NormaliseIpSubnets(subnets);
  EXPECT_EQ(subnets.Lines(), (std::vector<std::string>{
                                 "010.000.000.001-010.000.000.255=Lab",
                                 "192.168.000.001-192.168.001.255=Department Name demo-1",
                                 "10.0.0.1-10.0.0.255",
                                 "no range here",
                                 // "=" before "-": the upper bound is empty
                                 "001.002.003.4=a-...000=a-b",
                                 "",
                             }));
  EXPECT_EQ(GetIPsubnetName(subnets, "10.0.0.7"), "Lab");
}

TEST(NormaliseIpSubnets, NameKeepsAtMost555CharactersFromTheEquals) {
  TStringList subnets({"1.1.1.1-1.1.1.2=" + std::string(600, 'n')});
  NormaliseIpSubnets(subnets);
  // The equals sign counts toward the 555, so 554 of the 600 name characters remain.
  EXPECT_EQ(subnets[0], "001.001.001.001-001.001.001.002=" + std::string(554, 'n'));
}
