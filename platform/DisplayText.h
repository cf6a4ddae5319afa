#pragma once
// Turning the program's byte texts into characters for the eye (window and
// terminal). The program's own texts are windows-1251 bytes; names that come
// from the file system are usually UTF-8. A text that is valid UTF-8 is read as
// UTF-8, anything else as windows-1251. Only what is shown changes: the bytes
// the program keeps and writes are never touched.
#include <string>

// The characters of a byte text as shown.
std::u32string DisplayChars(const std::string& bytes);
// True when the text is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(const std::string& bytes);
// UTF-8 encoding of characters.
std::string Utf8Encode(const std::u32string& chars);
