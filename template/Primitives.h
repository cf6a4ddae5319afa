#pragma once
// Template tags ("{<name>}") and the text primitives every page builder uses
// on template lines, plus the checksum tag of software titles and items.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Clock.h"

// The address the credit line links to.
extern const char* const SignLinkUrl;

// Every occurrence of tag replaced by value; an inserted value is not searched
// again. Nothing is cut. An empty tag is never found.
std::string Replace(const std::string& text, std::string_view tag, std::string_view value);
// Field n (1-based) of a "|"-closed record; "" when absent.
std::string PosN(const std::string& record, int n);
// Fields 1..count of a record, each exactly as PosN gives it, found in one
// walk over the record; fields[m - 1] views field m inside record.
void PosFields(const std::string& record, int count, std::vector<std::string_view>& fields);
// Replace done in place; a text without the tag is left untouched (no copy).
void ReplaceIn(std::string& text, std::string_view tag, std::string_view value);
// Each tag of tags replaced by its value, in turn.
std::string ReplaceTags(std::string line, const std::vector<std::pair<const char*, std::string>>& tags);
// tag replaced by field n of record, unless that field is empty.
std::string ReplaceNum(const std::string& text, const std::string& tag, const std::string& record, int n);
// Every "{<sNumber>}" replaced by the decimal form of sNumber.
std::string CheckNumber(const std::string& text, long long sNumber);
// A report value shown on a page is cut to this many bytes before it is
// escaped: escaping can make a value ten times longer, and no real value
// comes near this, so a hostile report cannot blow a page up by one value.
constexpr size_t kMaxShownValue = 64 * 1024;

// Escapes a page value: "<", ">", "\"" as entities, then "|" as "<br>&nbsp;".
std::string SpecSymbols(const std::string& text);
// SpecSymbols(text) appended to out.
void AppendSpecSymbols(std::string& out, std::string_view text);
// Escapes a raw report value or file name before it enters a record or a
// page: "&", "<", ">", "\"" as entities and "|" as "&#124;".
std::string EscapeRaw(const std::string& text);
// EscapeRaw(text) appended to out.
void AppendEscapeRaw(std::string& out, std::string_view text);
// A colour from the settings as it goes into an unquoted attribute
// (bgcolor=F0FFFF): its letters, digits and "#"; nothing else of the
// settings' text reaches the page.
std::string ColourValue(const std::string& text);
// A report file name as it goes into the links of the sort and summary
// pages: every byte but ASCII letters, digits and "-._~" as "%" and two
// upper-case hex digits, so that "#", "?", "%", ":" and bytes beyond ASCII
// still lead to the page file of exactly that name.
std::string UrlPathSegment(const std::string& text);
// "{<Sign>}" replaced by the credit line (date and time taken now); program
// names the converter with its version ("Varno2HTML converter v.1.07 .0 ").
std::string TkvSign(const IClock& clock, const std::string& text, const std::string& program);
// Whether two pages (or the same last part of two pages) show the same:
// equal bytes but for the date and time of the credit line TkvSign puts in
// (the last "Created ... by <a ").
bool SameButCreditTime(std::string_view a, std::string_view b);
// The credit line itself, for a given date-and-time text.
std::string CreditLine(const std::string& dateTimeText, const std::string& program);
// Checksum text "b.a" of a byte string.
std::string CRC(const std::string& s);
