#pragma once
// The administrator's user sorts: items collected from a report section by
// word or prefix patterns, for the user summary pages.
#include <string>

#include "storage/kvIniFile.h"

struct TRunState;

// Runs user sorts 1..5 for one computer; computerLine is its USvodComputers line.
void RunUserSorts(TRunState& run, TkvIniFile& report, const std::string& computerLine);
