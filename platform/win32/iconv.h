#pragma once
// The part of iconv the program uses, for Windows, whose C library has none:
// UTF-8, UTF-16LE and UTF-16BE to WINDOWS-1251 and WINDOWS-1251 to UTF-8,
// nothing else, no transliteration. It behaves as the C library's iconv
// does: it stops with EILSEQ at a character that has no form in the target
// (the windows-1251 byte 0x98 has none anywhere) or at an ill-formed
// sequence, with EINVAL at a sequence cut off by the end of the input and
// with E2BIG when the output is full.
#include <cstddef>

using iconv_t = void*;

iconv_t iconv_open(const char* tocode, const char* fromcode);
size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft);
int iconv_close(iconv_t cd);
