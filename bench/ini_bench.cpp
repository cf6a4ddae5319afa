// INI document speed: loading a report-like file from disk and reading every
// key (MB/s), and reading or rewriting every key of one large section (the
// cost per key must stay flat as the section grows).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "storage/StringList.h"
#include "storage/kvFileUtils.h"
#include "storage/kvIniFile.h"

namespace {

// A scratch folder for the generated files, removed at exit.
class TScratch {
 public:
  TScratch() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ini_bench_XXXXXX").string();
    if (mkdtemp(tmpl.data())) dir_ = tmpl;
  }
  ~TScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

TScratch& Scratch() {
  static TScratch scratch;
  return scratch;
}

std::string Num(int n) { return std::to_string(n); }

// Sections and values shaped like a collector's report, repeated with
// numbered section names until the text reaches `bytes`.
std::string ReportLikeText(size_t bytes) {
  std::string text;
  for (int round = 0; text.size() < bytes; ++round) {
    const std::string r = round == 0 ? "" : Num(round);
    text += "[Info" + r + "]\r\n";
    text += "Computer_Name=PC-ACCOUNTING-" + Num(round) + "\r\n";
    text += "User_Name = Ivanov Petr Sergeevich\r\n";
    text += "Record_Date=05.03.2004 14:07:09\r\n";
    text += "IP_Addr=192.168.1." + Num(round % 255) + "\r\n";
    text += "MAC_Addr=00-0C-29-3A-" + Num(10 + round % 89) + "-7F\r\n";
    text += "System=\"Windows XP Professional Service Pack 2\"\r\n";
    text += "[Hardware" + r + "]\r\n";
    for (int i = 0; i < 40; ++i) {
      text += "Device_" + Num(i) + "=PCI\\VEN_8086&DEV_27C" + Num(i) + " Intel(R) 82801G (ICH7 Family) Controller\r\n";
    }
    text += "; drives follow\r\n";
    text += "[Windows_Soft" + r + "]\r\n";
    for (int i = 0; i < 120; ++i) {
      text += "Soft_" + Num(i) + "=Microsoft Office Professional Edition 2003 component " + Num(i) + "\r\n";
    }
    text += "[S.M.A.R.T." + r + "]\r\n";
    text += "HDD0_Info=WDC WD800JD-75MSA3 (80 GB)\r\n";
    for (int i = 1; i < 200; i += 3) text += "HDD0_" + Num(i) + "=<V>100 <W>100 <T>0 <R>" + Num(i * 7) + "\r\n";
    text += "\r\n";
  }
  return text;
}

const std::string& ReportFile() {
  static const std::string path = [] {
    const std::string p = Scratch().Path("report.ini");
    WriteFileAtomic(RealDisk(), p, ReportLikeText(1 << 20));
    return p;
  }();
  return path;
}

int64_t FileSize(const std::string& path) {
  std::string content;
  ReadWholeFile(RealDisk(), path, content);
  return static_cast<int64_t>(content.size());
}

void BM_LoadReport(benchmark::State& state) {
  const std::string& path = ReportFile();
  for (auto _ : state) {
    TkvIniFile ini(RealDisk(), path, true);
    benchmark::DoNotOptimize(ini.ReadString("Info", "Computer_Name", ""));
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_LoadReport)->Unit(benchmark::kMillisecond);

void BM_LoadReportAndReadEveryKey(benchmark::State& state) {
  const std::string& path = ReportFile();
  int64_t keysRead = 0;
  for (auto _ : state) {
    TkvIniFile ini(RealDisk(), path, true);
    TStringList sections;
    ini.ReadSections(sections);
    for (const auto& section : sections) {
      TStringList keys;
      ini.ReadSectionKeys(section, keys);
      for (const auto& key : keys) benchmark::DoNotOptimize(ini.ReadString(section, key, ""));
      keysRead += keys.Count();
    }
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
  state.counters["keys"] = benchmark::Counter(static_cast<double>(keysRead), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadReportAndReadEveryKey)->Unit(benchmark::kMillisecond);

// One section of n keys, loaded once; the loop reads every key by name.
std::string OneSectionFile(int n) {
  const std::string path = Scratch().Path("section_" + Num(n) + ".ini");
  if (!FileExists(RealDisk(), path)) {
    std::string text = "[Big]\r\n";
    for (int i = 0; i < n; ++i) text += "Key_" + Num(i) + "=value of key " + Num(i) + "\r\n";
    WriteFileAtomic(RealDisk(), path, text);
  }
  return path;
}

std::vector<std::string> KeyNames(int n) {
  std::vector<std::string> keys;
  keys.reserve(static_cast<size_t>(n));
  // Upper case: the look-up folds letter case like the original names' readers.
  for (int i = 0; i < n; ++i) keys.push_back("KEY_" + Num(i));
  return keys;
}

void BM_ReadEveryKeyOfOneSection(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TkvIniFile ini(RealDisk(), OneSectionFile(n), true);
  const std::vector<std::string> keys = KeyNames(n);
  for (auto _ : state) {
    for (const auto& key : keys) benchmark::DoNotOptimize(ini.ReadString("big", key, ""));
  }
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadEveryKeyOfOneSection)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN);

// The state file's pattern: every key rewritten with a new value.
void BM_WriteEveryKeyOfOneSection(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TkvIniFile ini(RealDisk(), OneSectionFile(n), true);  // read-only: changes stay in memory
  const std::vector<std::string> keys = KeyNames(n);
  int round = 0;
  for (auto _ : state) {
    const std::string value = "changed " + Num(++round);
    for (const auto& key : keys) ini.WriteString("Big", key, value);
  }
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WriteEveryKeyOfOneSection)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
