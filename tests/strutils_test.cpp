#include <gtest/gtest.h>

#include <climits>

#include "storage/CaseFold.h"
#include "storage/kvStrUtils.h"

namespace {

TEST(StrUtils, PartsAroundTheFirstCharacter) {
  const struct {
    std::string text, before, after;
  } cases[] = {
      {"name=value", "name", "value"},
      {"no equal sign", "no equal sign", ""},
      {"a=b=c", "a", "b=c"},  // the second "=" belongs to the value
      {"=lead", "", "lead"},
      {"trail=", "trail", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrBefore(c.text, '='), c.before) << c.text;
    EXPECT_EQ(NamePart(c.text), c.before) << c.text;
    EXPECT_EQ(StrAfter(c.text, '='), c.after) << c.text;
    EXPECT_EQ(ValuePart(c.text), c.after) << c.text;
  }
  EXPECT_EQ(DelChars("a\nb\n\nc", '\n'), "abc");
}

TEST(StrUtils, UnquoteStr) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\"quoted\"", "quoted"},
      {"\"say \"\"hi\"\"\" rest", "say \"hi\""},  // doubled quotes count once; the rest is dropped
      {"\"open only", "open only"},               // no closing quote: the text after the opening one
      {"'single'", "'single'"},                   // another quote character is not unquoted
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UnquoteStr(c.in, '"'), c.out) << c.in;
}

TEST(StrUtils, TrimRemovesControlCharactersAndBlanksOnly) {
  EXPECT_EQ(Trim(" \t\x1A x y\r\n"), "x y");
  EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");  // high bytes are text
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  EXPECT_EQ(UpperCaseAscii("abz\xE0"), "ABZ\xE0");  // only a-z change
}

TEST(StrUtils, StrToIntDefAcceptsOnlyWholeThirtyTwoBitNumbers) {
  const struct {
    std::string text;
    int32_t value;
  } cases[] = {
      {"12", 12},         {"  12", 12},       {"+7", 7},           {"-7", -7},
      {"$1f", 31},        {"$1F", 31},        {"0012", 12},        {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},             {"$7FFFFFFF", INT32_MAX},   {"$0000007FFFFFFF", INT32_MAX},
      // Hexadecimal has no sign: past $7FFFFFFF it does not fit.
      {"$80000000", -99}, {"$FFFFFFFF", -99}, {"$ffffffff", -99},
      {"12 ", -99},       {"1e3", -99},       {"", -99},           {" ", -99},
      {"+", -99},         {"$", -99},         {"-$1", -99},        {"2147483648", -99},
      {"-2147483649", -99}, {"$100000000", -99}, {"\t12", -99},     {"1 2", -99},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToIntDef(c.text, -99), c.value) << "'" << c.text << "'";
}

TEST(StrUtils, PositionsCountFromOne) {
  EXPECT_EQ(Pos("b", "abc"), 2u);
  EXPECT_EQ(Pos("", "abc"), 0u);
  EXPECT_EQ(Pos("x", "abc"), 0u);
  EXPECT_EQ(CopyFrom("abcdef", 3), "cdef");
  EXPECT_EQ(CopyFrom(std::string(600, 'x'), 1).size(), kRestLimit);
  EXPECT_EQ(CopyFrom("abc", 9), "");
  EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
  EXPECT_EQ(PadLeft("7", 3), "007");
}

}  // namespace

// Folding and hashing work on many bytes at a time: every byte value, at
// every place of a chunk and in the tail, must fold as the table says, and
// texts that differ only in letter case must have the same hash.
TEST(CaseFold, EveryByteAtEveryPlaceFoldsAsTheTableSays) {
  for (int byte = 0; byte < 256; ++byte) {
    for (size_t size : {1u, 7u, 8u, 9u, 16u, 17u, 33u}) {
      for (size_t at = 0; at < size; ++at) {
        std::string text(size, 'q');
        text[at] = static_cast<char>(byte);
        std::string expected = text;
        expected[at] = static_cast<char>(FoldCase(static_cast<unsigned char>(byte)));
        ASSERT_EQ(Folded(text), expected) << byte << " at " << at << " of " << size;
        ASSERT_TRUE(SameFolded(text, expected));
        ASSERT_EQ(FoldedHash(text), FoldedHash(expected));
      }
    }
  }
  EXPECT_TRUE(SameFolded("Computer_Name \xC0\xA8", "COMPUTER_name \xE0\xB8"));
  EXPECT_FALSE(SameFolded("Computer_Name_1", "Computer_Name_2"));
  EXPECT_FALSE(SameFolded("\xC0", "\xE1"));
  EXPECT_NE(FoldedHash("Device_1"), FoldedHash("Device_2"));
}
