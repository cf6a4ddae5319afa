/*
 * Forecasts a run from the input scan and a loaded copy of the state file, which is never saved.
 * Reports that vanished are listed as removed, or only counted when the input folder is empty.
 * Each present report is screened and counted as skipped, converted or unchanged.
 */
#include "convert/RunForecast.h"

#include "convert/ChangeDetection.h"
#include "convert/SkipReason.h"

TRunSummary ForecastRun(IDisk& disk, const TSettings& settings, const std::string& statePath) {
  TRunSummary forecast;
  const TInputScan scan = ScanInputFolder(disk, settings.InputDir);
  forecast.Reports = static_cast<int>(scan.Names.size());
  // The dates a run would record stay in this copy of the state file, which
  // is never saved.
  TStateFile state(disk, statePath);
  state.Load();
  const std::vector<std::string> gone = GoneReports(state, scan);
  if (scan.Empty()) forecast.KeptForEmptyInput = static_cast<int>(gone.size());
  else forecast.Removed = gone;
  for (const std::string& name : scan.Names) {
    const bool changed = CheckFileDate(state, scan, name, settings.AllFiles);
    const TScreenedReport screened = ScreenReport(disk, settings, name, scan.NameProblem(name));
    if (!screened.SkipReason.empty()) {
      // The flag is true only when the report's date changed and ALLFILES is off.
      forecast.Skipped.push_back({name, screened.SkipReason, changed && !settings.AllFiles});
    } else if (changed) {
      ++forecast.Converted;
    } else {
      ++forecast.Unchanged;
    }
  }
  return forecast;
}
