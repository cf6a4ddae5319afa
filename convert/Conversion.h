#pragma once
// The conversion run and its change detection.
#include <string>

struct TRunState;

// The whole conversion: input scan, per-file pass, sort and summary pages,
// release of the run (the state file is written back at the end).
void StartProcess(TRunState& run);
// Whether the report file changed since the last run; also stored in
// run.FileChanged. Opens the state file on first use.
bool CheckFileDate(TRunState& run, const std::string& name);
