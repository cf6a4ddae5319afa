#pragma once
// String helpers on 8-bit texts. Positions are 1-based where a name says Pos.
#include <cstdint>
#include <string>
#include <string_view>

// Wherever a text is kept from a found position to its end, at most this many
// characters are kept.
constexpr size_t kRestLimit = 555;

std::string DelChars(const std::string& s, char c);
std::string StrBefore(const std::string& s, char c);
std::string StrAfter(const std::string& s, char c);
std::string NamePart(const std::string& s);   // StrBefore(s, '=')
std::string ValuePart(const std::string& s);  // StrAfter(s, '=')
std::string UnquoteStr(const std::string& s, char quote);

// Removes characters with codes 32 and below at both ends.
std::string Trim(const std::string& s);
// The same without a copy: a view of s.
std::string_view TrimView(std::string_view s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);
// Only the letters a-z / A-Z change.
std::string UpperCaseAscii(const std::string& s);
std::string LowerCaseAscii(const std::string& s);

// 1-based position of sub in s (0 when absent or sub empty).
size_t Pos(const std::string& sub, const std::string& s);
// Characters from 1-based position on, at most `limit` of them ("" past the end).
std::string CopyFrom(const std::string& s, size_t pos, size_t limit = kRestLimit);
// Delphi-style Copy: count characters from 1-based index.
std::string Copy(const std::string& s, size_t index, size_t count);
std::string PadLeft(const std::string& s, size_t width, char fill = '0');

bool StartsWith(const std::string& s, const std::string& prefix);
bool Contains(const std::string& s, const std::string& sub);

// The text with every control character (below 0x20, and 0x7F) written as
// "\x" and two hex digits, so that it prints as one line and shows what it holds.
std::string VisibleText(std::string_view text);

// Whole-number conversion: leading blanks skipped, then "$" and hex digits, or
// an optional sign and decimal digits; the rest must be digits and the value
// must fit a signed 32-bit integer (so "$FFFFFFFF" is not -1). Anything else
// gives def.
int32_t StrToIntDef(const std::string& s, int32_t def);
bool TryStrToInt(const std::string& s, int32_t& value);
std::string IntToStr(int64_t v);
