#pragma once
// `varno_w --check`: everything a run checks before it converts, and what it
// would then do, without writing anything.
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Disk.h"

// Checks the set-up of the program at exePath: the settings file (present,
// readable, written by this version), the templates and reference lists, the
// report folder (readable), the pages folder and the program's own folder
// (writable), the state file (readable); then counts the reports a run would
// convert, leave unchanged, skip (with the reasons) and remove. words are the
// command words of the run to foresee (ALLFILES counts). What was checked
// goes to out, each problem to err as one line beginning "varno_w: ".
// Writes no file: no settings file on a first run, no lock, no state file,
// no page, no log. Returns 0 when a run would convert, 2 when it would not.
// The plan (what would be rebuilt and why) follows; names of reports are
// given up to 20 of each kind, or all with allNames.
int CheckSetup(IDisk& disk, const IClock& clock, const std::string& exePath, const std::vector<std::string>& words,
               bool allNames, std::ostream& out, std::ostream& err);
