#pragma once
// The computer page builder: one report file becomes one computer page (when
// it changed) and adds its lines to every run-wide list (always).
#include <memory>
#include <string>
#include <unordered_set>

#include "storage/kvIniFile.h"

struct TRunState;

void ProcessFlie(TRunState& run, const std::string& file, TkvIniFile& report);
// The same for a report the builder may keep: when the run has page workers,
// the page is built and written by one of them (run.Pages) while the run goes
// on with the next report.
void ProcessFlie(TRunState& run, const std::string& file, std::unique_ptr<TkvIniFile> report);

// The rest of a computer page once its header lines are in run.OutHTML: the
// drives block from the drive lines (used up), the report's sections and the
// footer; then the page file is written. It needs nothing of the run but its
// templates, pictures, section names and settings, so a page worker calls it
// with a run state of its own.
void WritePageBody(TRunState& run, const std::string& file, TkvIniFile& report, TStringList& drives);

// The step trace, kept so that the last-resort handler can name the step of
// the report that failed. Both act only when TestMode > 0; the counter runs
// on over every file of the run.
// ProcName := step base + counter; the counter grows by one.
void StepMark(TRunState& run);
// ProcName := step base + counter + "[" + section + "\" + key + "]"; then the
// report's value (def when the section or key is absent).
std::string ReadReport(TRunState& run, TkvIniFile& report, const std::string& section, const std::string& key,
                       const std::string& def);

// Adds line to list unless a line equal to it (letter case ignored, as the
// string lists compare) was added through the same keys before.
void AddOnce(TStringList& list, std::unordered_set<std::string>& keys, const std::string& line);
