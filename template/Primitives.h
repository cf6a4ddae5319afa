#pragma once
// Template tags ("{<name>}") and the text primitives every page builder uses
// on template lines, plus the checksum tag of software titles and items.
#include <string>

// Credit-line parts.
extern const char* const ProgramVersion;  // " v.1.07"
extern const char* const ProgramBuild;    // " .0 "
extern const char* const SignLinkUrl;

// Every occurrence of tag replaced by value; an inserted value is not searched
// again. Nothing is cut. An empty tag is never found.
std::string Replace(const std::string& text, const std::string& tag, const std::string& value);
// Field n (1-based) of a "|"-closed record; "" when absent.
std::string PosN(const std::string& record, int n);
// tag replaced by field n of record, unless that field is empty.
std::string ReplaceNum(const std::string& text, const std::string& tag, const std::string& record, int n);
// Every "{<sNumber>}" replaced by the decimal form of sNumber.
std::string CheckNumber(const std::string& text, long long sNumber);
// Escapes a page value: "<", ">", "\"" as entities, then "|" as "<br>&nbsp;".
std::string SpecSymbols(const std::string& text);
// Escapes a raw report value or file name before it enters a record or a
// page: "&", "<", ">", "\"" as entities and "|" as "&#124;".
std::string EscapeRaw(const std::string& text);
// A report file's name as it enters the run-wide records, where the pages use
// it as the relative link of the computer's page ("name.htm"): escaped like a
// raw value, after the characters that would change what the link means (a
// scheme's ":", "?", "#", a backslash, control characters, and "%" itself) are
// written as "%" and two hex digits. The link still leads to the page file.
std::string PageLinkName(const std::string& fileName);
// "{<Sign>}" replaced by the credit line (date and time taken now).
std::string TkvSign(const std::string& text);
// The credit line itself, for a given date-and-time text.
std::string CreditLine(const std::string& dateTimeText);
// Checksum text "b.a" of a byte string.
std::string CRC(const std::string& s);
