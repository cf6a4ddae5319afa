#pragma once
#include <string>

// The program's version as the window, the messages, the settings file and
// the credit line of every page show it.
inline constexpr const char* ProgramVersion = " v.1.07";  // leading blank
inline constexpr const char* ProgramBuild = " .0 ";       // blanks on both sides
// The converter as the credit line of the pages names it.
inline const std::string CreditProgram = std::string("Varno2HTML converter") + ProgramVersion + ProgramBuild;
