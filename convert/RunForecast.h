#pragma once
// What a conversion run would do, found without doing it (`varno_w --check`).
#include <string>

#include "convert/Conversion.h"
#include "storage/Settings.h"

// Accounts for every report of settings.InputDir as a run would now: which
// would be converted, which are unchanged, which would be skipped and why,
// which pages would be removed (or kept, when the input folder is empty).
// The rules are the run's own (change detection, ScreenReport). Reads the
// state file at statePath and the reports, and writes nothing: it takes no
// lock, records no date and leaves every page alone. Throws EInOutError
// ("Cannot open file ...") when the state file is there but cannot be read.
TRunSummary ForecastRun(IDisk& disk, const TSettings& settings, const std::string& statePath);
