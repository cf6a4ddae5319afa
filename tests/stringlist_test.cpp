#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/Errors.h"
#include "storage/StringList.h"

TEST(StringList, CompareFoldsAsciiAndCyrillicThenBytes) {
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  EXPECT_EQ(CompareText("\xC0\xC1", "\xE0\xE1"), 0);  // А Б vs а б
  EXPECT_EQ(CompareText("\xA8", "\xB8"), 0);          // Ё vs ё
  EXPECT_LT(CompareText("ab", "abc"), 0);             // a prefix is smaller
  EXPECT_LT(CompareText("Z", "\xE0"), 0);             // unsigned bytes after folding
  EXPECT_LT(CompareText("_", "a"), 0);                // '_' (0x5F) < 'a' (0x61)
  EXPECT_LT(CompareText("_", "A"), 0);                // 'A' folds to 'a'
}

TEST(StringList, SortIsStableAndCaseInsensitive) {
  TStringList l({"b2", "A", "B1", "a"});
  l.Sort();
  ASSERT_EQ(l.Count(), 4);
  EXPECT_EQ(l[0], "A");  // equal lines keep their order
  EXPECT_EQ(l[1], "a");
  EXPECT_EQ(l[2], "B1");
  EXPECT_EQ(l[3], "b2");
}

TEST(StringList, SortedIgnoresDuplicatesKeepingFirstSpelling) {
  TStringList l;
  l.SetSorted(true);
  EXPECT_EQ(l.Add("Office"), 0);
  EXPECT_EQ(l.Add("Antivirus"), 0);
  EXPECT_EQ(l.Add("OFFICE"), 1);
  ASSERT_EQ(l.Count(), 2);
  EXPECT_EQ(l[1], "Office");
  EXPECT_EQ(l.IndexOf("office"), 1);
  EXPECT_EQ(l.IndexOf("none"), -1);
}

TEST(StringList, SortedAcceptKeepsDuplicatesInArrivalOrder) {
  TStringList l;
  l.SetDuplicates(TDuplicates::dupAccept);
  l.SetSorted(true);
  l.Add("x1");
  l.Add("X1");
  l.Add("a");
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"a", "x1", "X1"}));
}

// Adding a batch to a sorted list gives exactly what adding its lines one by
// one gives: which spelling of equal lines stays, and in what order.
TEST(StringList, SortedAddStringsEqualsAddingEachLine) {
  const std::vector<std::string> before = {"beta", "Delta", "alpha", "delta", "B"};
  const std::vector<std::string> batch = {"ALPHA", "gamma", "b", "Gamma", "epsilon", "DELTA", "", "a", "gamma"};
  for (TDuplicates duplicates : {TDuplicates::dupIgnore, TDuplicates::dupAccept}) {
    TStringList oneByOne, merged;
    for (TStringList* l : {&oneByOne, &merged}) {
      l->SetDuplicates(duplicates);
      l->SetSorted(true);
      for (const auto& s : before) l->Add(s);
    }
    for (const auto& s : batch) oneByOne.Add(s);
    merged.AddStrings(TStringList(batch));
    EXPECT_EQ(merged.Lines(), oneByOne.Lines()) << (duplicates == TDuplicates::dupIgnore ? "ignore" : "accept");
  }
}

TEST(StringList, ErrorsAreTheProgramsOwnType) {
  TStringList l({"a"});
  try {
    (void)l[3];
    FAIL();
  } catch (const EVarnoError& e) {
    EXPECT_EQ(e.ClassName(), "EStringListError");
    EXPECT_STREQ(e.what(), "List index out of bounds (3)");
  }
  l.SetSorted(true);
  try {
    l.Put(0, "b");
    FAIL();
  } catch (const EVarnoError& e) {
    EXPECT_STREQ(e.what(), "Operation not allowed on sorted string list");
  }
}

TEST(StringList, NamesAndValues) {
  TStringList l({"novalue", "Key=v1", "key=v2", "x=a=b"});
  EXPECT_EQ(l.Names(0), "");
  EXPECT_EQ(l.Names(1), "Key");
  EXPECT_EQ(l.IndexOfName("KEY"), 1);
  EXPECT_EQ(l.Values("key"), "v1");
  EXPECT_EQ(l.Values("x"), "a=b");
  EXPECT_EQ(l.Values("missing"), "");
}

TEST(StringList, TextCutsAtCrLfCrAndLf) {
  TStringList l;
  l.SetText("a\r\nb\rc\nd");
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"a", "b", "c", "d"}));
  l.SetText("a\r\n\r\nb\r\n");  // a final line end makes no empty last line
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(l.Text(), "a\r\n\r\nb\r\n");
}

// The one-pass sort of values gives what adding them one by one to a sorted
// list that ignores duplicates gives.
TEST(SortedDistinct, AgreesWithASortedListIgnoringDuplicates) {
  const std::vector<std::string> texts = {"beta",   "Alpha", "\xC0\xE1", "alpha",  "",      "ALPHA2", "\xE0\xC1",
                                          "\xA8", "b",     "Beta",     "\xB8", "alpha2", "a",     "beta "};
  TStringList list;
  list.SetSorted(true);
  list.SetDuplicates(TDuplicates::dupIgnore);
  for (const std::string& text : texts) list.Add(text);
  std::vector<std::string_view> views(texts.begin(), texts.end());
  std::vector<std::string> sorted;
  for (const size_t i : SortedDistinct(views)) sorted.push_back(texts[i]);
  EXPECT_EQ(sorted, list.Lines());
}
