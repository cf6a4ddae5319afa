#include "template/Primitives.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <string_view>

#include "platform/Clock.h"
#include "storage/kvStrUtils.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

const char* const SignLinkUrl = "https://varno-w.example.org/";

std::string Replace(const std::string& text, std::string_view tag, std::string_view value) {
  if (tag.empty()) return text;
  size_t p = text.find(tag);
  if (p == std::string::npos) return text;
  // Everything behind each tag is kept. A line is filled one tag after the
  // other, so what stands behind a tag may hold the values of tags filled
  // before it: a cut there would cut those values and the template's own
  // markup after them (an open cell, an attribute without its closing quote).
  // The next tag is looked for only behind the inserted value, never inside it.
  std::string result;
  // Room for one value; a line rarely holds a tag twice.
  result.reserve(text.size() - tag.size() + value.size());
  result.append(text, 0, p);
  std::string_view rest = std::string_view(text).substr(p + tag.size());
  for (;;) {
    result += value;
    p = rest.find(tag);
    if (p == std::string_view::npos) break;
    result += rest.substr(0, p);
    rest = rest.substr(p + tag.size());
  }
  result += rest;
  return result;
}

std::string PosN(const std::string& record, int n) {
  if (n < 1) return {};
  // Walk the fields; each step keeps at most 555 characters of the rest.
  std::string_view rest = record;
  for (int counter = 1;; ++counter) {
    const size_t bar = rest.find('|');
    if (bar == std::string_view::npos) return {};
    if (counter == n) return std::string(rest.substr(0, bar));
    rest = rest.substr(bar + 1, kRestLimit);
  }
}

void PosFields(const std::string& record, int count, std::vector<std::string_view>& fields) {
  fields.assign(count > 0 ? count : 0, std::string_view());
  // The same walk as PosN: each step keeps at most 555 characters of the rest.
  std::string_view rest = record;
  for (int m = 0; m < count; ++m) {
    const size_t bar = rest.find('|');
    if (bar == std::string_view::npos) return;
    fields[m] = rest.substr(0, bar);
    rest = rest.substr(bar + 1, kRestLimit);
  }
}

void ReplaceIn(std::string& text, std::string_view tag, std::string_view value) {
  if (tag.empty()) return;
  // As in Replace, the next tag is looked for only behind the inserted value.
  for (size_t p = text.find(tag); p != std::string::npos; p = text.find(tag, p + value.size())) {
    text.replace(p, tag.size(), value);
  }
}

std::string ReplaceNum(const std::string& text, const std::string& tag, const std::string& record, int n) {
  const std::string field = PosN(record, n);
  if (field.empty()) return text;
  return Replace(text, tag, field);
}

std::string CheckNumber(const std::string& text, long long sNumber) {
  if (text.find("{<sNumber>}") == std::string::npos) return text;
  return Replace(text, "{<sNumber>}", std::to_string(sNumber));
}

namespace {

// The bytes that have an entity, as a table for the scan, and the same bytes
// listed for the quick look over 16 bytes at a time.
struct TEntityTable {
  std::array<const char*, 256> entity{};
  std::array<char, 8> special{};
  int specialCount = 0;
};

TEntityTable MakeEntityTable(std::initializer_list<std::pair<char, const char*>> entities) {
  TEntityTable table;
  for (const auto& [c, entity] : entities) {
    table.entity[static_cast<unsigned char>(c)] = entity;
    table.special[static_cast<size_t>(table.specialCount++)] = c;
  }
  return table;
}

// The first byte at or after from that has an entity; text.size() when none.
// Most values hold none, so 16 bytes are looked at in one step where the
// processor allows.
size_t NextSpecial(std::string_view text, size_t from, const TEntityTable& table) {
#ifdef __SSE2__
  const char* bytes = text.data();
  const __m128i s0 = _mm_set1_epi8(table.special[0]), s1 = _mm_set1_epi8(table.special[1]);
  const __m128i s2 = _mm_set1_epi8(table.special[2]), s3 = _mm_set1_epi8(table.special[3]);
  const __m128i s4 = _mm_set1_epi8(table.special[table.specialCount > 4 ? 4 : 0]);
  for (; from + 16 <= text.size(); from += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, s0), _mm_cmpeq_epi8(chunk, s1)),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, s2), _mm_cmpeq_epi8(chunk, s3)), _mm_cmpeq_epi8(chunk, s4)));
    if (const int mask = _mm_movemask_epi8(hits); mask != 0) return from + static_cast<size_t>(__builtin_ctz(mask));
  }
#endif
  for (; from < text.size(); ++from)
    if (table.entity[static_cast<unsigned char>(text[from])] != nullptr) break;
  return from;
}

// Appends text with every byte that has an entity replaced by it. Runs of
// plain bytes are copied whole.
void AppendEscaped(std::string& out, std::string_view text, const TEntityTable& table) {
  size_t plainFrom = 0;
  for (size_t i = NextSpecial(text, 0, table); i < text.size(); i = NextSpecial(text, i + 1, table)) {
    out.append(text, plainFrom, i - plainFrom);
    out += table.entity[static_cast<unsigned char>(text[i])];
    plainFrom = i + 1;
  }
  out.append(text, plainFrom, std::string_view::npos);
}

// Both tables list four or five bytes, the number the quick look compares with.
const TEntityTable kSpecSymbolsEntities =
    MakeEntityTable({{'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'|', "<br>&nbsp;"}});
const TEntityTable kEscapeRawEntities =
    MakeEntityTable({{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'|', "&#124;"}});

}  // namespace

void AppendSpecSymbols(std::string& out, std::string_view text) { AppendEscaped(out, text, kSpecSymbolsEntities); }

std::string SpecSymbols(const std::string& text) {
  std::string r;
  r.reserve(text.size() + 16);
  AppendSpecSymbols(r, text);
  return r;
}

void AppendEscapeRaw(std::string& out, std::string_view text) { AppendEscaped(out, text, kEscapeRawEntities); }

std::string ColourValue(const std::string& text) {
  std::string r;
  for (char c : text)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '#') r += c;
  return r;
}

std::string EscapeRaw(const std::string& text) {
  std::string r;
  r.reserve(text.size() + 16);
  AppendEscapeRaw(r, text);
  return r;
}

std::string UrlPathSegment(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string r;
  r.reserve(text.size() + 16);
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                       byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (plain) {
      r += c;
    } else {
      r += '%';
      r += kHex[byte >> 4];
      r += kHex[byte & 0x0F];
    }
  }
  return r;
}

std::string CreditLine(const std::string& dateTimeText, const std::string& program) {
  return std::string("Created ") + dateTimeText + " by <a href=" + SignLinkUrl + " target=_new>" + program +
         "</a> &nbsp;";
}

std::string TkvSign(const IClock& clock, const std::string& text, const std::string& program) {
  if (text.find("{<Sign>}") == std::string::npos) return text;
  return Replace(text, "{<Sign>}", CreditLine(DateTimeText(clock), program));
}

std::string CRC(const std::string& s) {
  int64_t a = 1, b = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    a = a + static_cast<unsigned char>(s[i]) + static_cast<int64_t>(i + 1);
    if (a > 65535) a = a & 0xFFF1;
    b = b + a;
    if (b > 268435455) b = b - 268435455;
  }
  return std::to_string(b) + "." + std::to_string(a);
}

std::string ReplaceTags(std::string line, const std::vector<std::pair<const char*, std::string>>& tags) {
  for (const auto& [tag, value] : tags) ReplaceIn(line, tag, value);
  return line;
}

namespace {

// The page up to the credit line's date and time, and in tail what follows
// them (the credit line is the page's last "Created ").
std::string_view WithoutCreditTime(std::string_view page, std::string_view& tail) {
  const size_t start = page.rfind("Created ");
  const size_t end = start == std::string_view::npos ? start : page.find(" by <a ", start);
  if (end == std::string_view::npos || page.substr(start, end - start).find('<') != std::string_view::npos) {
    tail = {};
    return page;
  }
  tail = page.substr(end);
  return page.substr(0, start);
}

}  // namespace

bool SameButCreditTime(std::string_view a, std::string_view b) {
  std::string_view tailA, tailB;
  return WithoutCreditTime(a, tailA) == WithoutCreditTime(b, tailB) && tailA == tailB;
}
