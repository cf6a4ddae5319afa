#pragma once
// The computer page builder: one report file becomes one computer page (when
// it changed) and adds its lines to every run-wide list (always).
#include <string>

#include "storage/kvIniFile.h"

struct TRunState;

void ProcessFlie(TRunState& run, const std::string& file, TkvIniFile& report);
