#include <gtest/gtest.h>

#include <string>

#include "template/Primitives.h"

// Report file names as they go into the links of the sort and summary pages.
TEST(UrlPathSegment, KeepsOnlyUnreservedCharactersAndEncodesEveryOtherByte) {
  const struct {
    std::string name, link;
  } cases[] = {
      {"BUH-01", "BUH-01"},
      {"pc12.txt", "pc12.txt"},
      {"a_b~c", "a_b~c"},
      {"", ""},
      {"A & B", "A%20%26%20B"},
      {"PC #1", "PC%20%231"},              // not a fragment
      {"q?x", "q%3Fx"},                    // not a query
      {"100%41", "100%2541"},              // no escape of its own
      {"a:b", "a%3Ab"},                    // no scheme
      {"x\"y<b>|z", "x%22y%3Cb%3E%7Cz"},   // nothing for markup or records
      {"a/b\\c", "a%2Fb%5Cc"},             // no folder
      {"\xCE\xD2\xC4\xC5\xCB", "%CE%D2%C4%C5%CB"},  // windows-1251 bytes stay those bytes
      {std::string("\x00\x7F\xFF", 3), "%00%7F%FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlPathSegment(c.name), c.link) << c.name;
}
