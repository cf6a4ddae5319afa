// How the time of a full conversion run splits between the per-file pass
// (computer pages and the run-wide lists) and the list pages built after it
// (sort, summary and user summary pages). Runs the program's own run on a
// prepared site, without a window, and reads the phase change off the progress
// bar: its text turns to "Sort .." when the list pages begin.
//
//   VARNO_BENCH_SITE=/path/to/site phases_bench
//
// The site is laid out as bench/run_bench.sh lays it out (settings file
// varno_w.ini beside where the program would be). Every run converts all
// reports (ALLFILES). Counters: CPU seconds of each phase, reports per CPU
// second of the whole run, and the list pages' cost as a share of the pass.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Form.h"
#include "storage/kvFileUtils.h"
#include "tests/NullPlatform.h"

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_FullRunPhases(benchmark::State& state) {
  const char* site = std::getenv("VARNO_BENCH_SITE");
  if (site == nullptr || !FileExists(RealDisk(), std::string(site) + "/varno_w.ini")) {
    state.SkipWithError("set VARNO_BENCH_SITE to a prepared site (see bench/run_bench.sh)");
    return;
  }
  const int reports = static_cast<int>(ListFiles(RealDisk(), std::string(site) + "/input").size());
  double pass = 0, pages = 0;
  for (auto _ : state) {
    double pagesStart = -1;
    // The list pages begin when the progress bar's text turns to "Sort ..".
    auto platform = std::make_unique<TNullPlatform>();
    platform->OnProgress = [&pagesStart](const IProgressView& progress) {
      if (pagesStart < 0 && progress.Text() == "Sort ..") pagesStart = CpuSeconds();
    };
    const double start = CpuSeconds();
    TForm1 form(RealDisk(), RealClock(), std::string(site) + "/varno_w", {"ALLFILES"});
    const int status = form.Run(std::move(platform));
    const double end = CpuSeconds();
    if (status != kExitConverted || pagesStart < 0) {
      state.SkipWithError("the run did not convert the site");
      return;
    }
    pass += pagesStart - start;
    pages += end - pagesStart;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["reports"] = reports;
  state.counters["pass_cpu_s"] = pass / runs;
  state.counters["pages_cpu_s"] = pages / runs;
  state.counters["reports_per_cpu_s"] = reports * runs / (pass + pages);
  state.counters["pages_share_of_pass"] = pass > 0 ? pages / pass : 0;
}

BENCHMARK(BM_FullRunPhases)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
