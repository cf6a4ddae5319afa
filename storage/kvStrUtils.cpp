/*
 * String helpers for 8-bit texts: cutting at a character, unquoting, trimming blanks (codes 32 and
 * below), ASCII case change, Delphi-style 1-based Pos and Copy, whole-number parsing and escaping
 * of control characters. The functions are independent of one another; the trims share one blank
 * rule, and NamePart and ValuePart are StrBefore and StrAfter at '='.
 */
#include "storage/kvStrUtils.h"

std::string DelChars(const std::string& s, char c) {
  std::string r;
  r.reserve(s.size());
  for (char ch : s)
    if (ch != c) r += ch;
  return r;
}

std::string StrBefore(const std::string& s, char c) {
  const size_t p = s.find(c);
  return p == std::string::npos ? s : s.substr(0, p);
}

std::string StrAfter(const std::string& s, char c) {
  const size_t p = s.find(c);
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

std::string NamePart(const std::string& s) { return StrBefore(s, '='); }
std::string ValuePart(const std::string& s) { return StrAfter(s, '='); }

// A doubled quote inside stands for one quote: with quote ', the text 'a''b'x gives a'b, and the x
// after the closing quote is lost.
std::string UnquoteStr(const std::string& s, char quote) {
  if (s.empty() || s[0] != quote) return s;
  std::string r;
  size_t i = 1;
  while (i < s.size()) {
    if (s[i] == quote) {
      if (i + 1 < s.size() && s[i + 1] == quote) {
        r += quote;
        i += 2;
        continue;
      }
      return r;  // closing quote: anything after it is dropped
    }
    r += s[i++];
  }
  return r;  // no closing quote: the text after the opening quote
}

// The unsigned cast keeps bytes 128-255 (windows-1251 letters) from counting as blanks, which they
// would as negative signed chars.
static bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string Trim(const std::string& s) { return std::string(TrimView(s)); }

std::string TrimLeft(const std::string& s) {
  size_t b = 0;
  while (b < s.size() && IsBlank(s[b])) ++b;
  return s.substr(b);
}

std::string TrimRight(const std::string& s) {
  size_t e = s.size();
  while (e > 0 && IsBlank(s[e - 1])) --e;
  return s.substr(0, e);
}

std::string UpperCaseAscii(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

std::string LowerCaseAscii(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

// One is added to the found offset so that 0 can mean absent: "b" in "abc" gives 2.
size_t Pos(const std::string& sub, const std::string& s) {
  if (sub.empty()) return 0;
  const size_t p = s.find(sub);
  return p == std::string::npos ? 0 : p + 1;
}

// A position of 0 is read as 1; a position one past the last character gives "", and substr cuts
// limit down to what is left.
std::string CopyFrom(const std::string& s, size_t pos, size_t limit) {
  if (pos < 1) pos = 1;
  if (pos > s.size()) return {};
  return s.substr(pos - 1, limit);
}

std::string Copy(const std::string& s, size_t index, size_t count) {
  if (index < 1) index = 1;
  if (index > s.size()) return {};
  return s.substr(index - 1, count);
}

std::string PadLeft(const std::string& s, size_t width, char fill) {
  if (s.size() >= width) return s;
  return std::string(width - s.size(), fill) + s;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool Contains(const std::string& s, const std::string& sub) { return s.find(sub) != std::string::npos; }

// Only spaces are skipped here, not tabs or other blanks; value is left untouched whenever false
// is returned.
bool TryStrToInt(const std::string& s, int32_t& value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i >= s.size()) return false;
  int64_t v = 0;
  if (s[i] == '$') {
    ++i;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i) {
      const char c = s[i];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return false;
      // Checking after each digit stops v well inside int64, however many digits follow.
      v = v * 16 + d;
      // Hexadecimal has no sign: $80000000 and above do not fit and are not
      // read as negative numbers.
      if (v > 2147483647LL) return false;
    }
    value = static_cast<int32_t>(v);
    return true;
  }
  bool neg = false;
  if (s[i] == '+' || s[i] == '-') {
    neg = s[i] == '-';
    ++i;
  }
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // The bound is 2147483648, one more than the int32 maximum, so "-2147483648" gets through the
    // loop and fits once negated; "2147483648" without a sign is refused by the later check.
    if (v > 2147483648LL) return false;
  }
  if (neg) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToIntDef(const std::string& s, int32_t def) {
  int32_t v = 0;
  return TryStrToInt(s, v) ? v : def;
}

std::string IntToStr(int64_t v) { return std::to_string(v); }

std::string VisibleText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Bytes 0x80 and above stay as they are because c is unsigned; a line feed becomes \x0A, its
  // high and low halves indexing kHex.
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7F) {
      out += ch;
      continue;
    }
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}
