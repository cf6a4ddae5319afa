// What recognising a report's encoding adds to its load: the same 1 MB report
// loaded as bytes and as a report, in ASCII, in windows-1251 with Cyrillic
// values, and in UTF-8 (converted through iconv). Files live on the
// in-memory disk, so only the load's own work is timed.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "platform/MemoryDisk.h"
#include "storage/TextEncoding.h"
#include "storage/kvIniFile.h"

namespace {

enum TKind { kAscii, kWindows1251, kUtf8 };

// A report-like text whose user names are Cyrillic in windows-1251 (ASCII for
// kAscii); BM_LoadReport turns it into UTF-8 for kUtf8.
std::string ReportText(TKind kind) {
  const std::string user = kind == kAscii ? "Ivanov Petr" : "\xC8\xE2\xE0\xED\xEE\xE2 \xCF\xE5\xF2\xF0";
  std::string text;
  for (int round = 0; text.size() < (1u << 20); ++round) {
    const std::string r = std::to_string(round);
    text += "[Info" + r + "]\r\nUser_Name=" + user + "\r\nIP_Addr=192.168.1." + std::to_string(round % 255) + "\r\n";
    text += "[Windows_Soft" + r + "]\r\n";
    for (int i = 0; i < 60; ++i) {
      text += "Soft_" + std::to_string(i) + "=Microsoft Office Professional Edition 2003 component\r\n";
    }
  }
  return text;
}

// The UTF-8 form of a windows-1251 text whose only high bytes are the
// letters A to ya (0xC0 to 0xFF, U+0410 to U+044F).
std::string Utf8Of(const std::string& ansi) {
  std::string out;
  for (unsigned char c : ansi) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c >= 0xC0) {
      const unsigned code = 0x410 + (c - 0xC0);
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

void BM_LoadReport(benchmark::State& state) {
  const auto kind = static_cast<TKind>(state.range(0));
  const auto source = static_cast<TTextSource>(state.range(1));
  TMemoryDisk disk;
  std::string text = ReportText(kind);
  if (kind == kUtf8) text = Utf8Of(text);
  disk.AddFile("/in/report.ini", text);
  for (auto _ : state) {
    TkvIniFile ini(disk, "/in/report.ini", true, source);
    benchmark::DoNotOptimize(ini.ReadString("Info0", "User_Name", ""));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.SetLabel(std::string(kind == kAscii ? "ASCII" : kind == kWindows1251 ? "windows-1251" : "UTF-8") + " as " +
                 (source == TTextSource::Bytes ? "bytes" : "a report"));
}
BENCHMARK(BM_LoadReport)
    ->Args({kAscii, static_cast<int>(TTextSource::Bytes)})
    ->Args({kAscii, static_cast<int>(TTextSource::Report)})
    ->Args({kWindows1251, static_cast<int>(TTextSource::Bytes)})
    ->Args({kWindows1251, static_cast<int>(TTextSource::Report)})
    ->Args({kUtf8, static_cast<int>(TTextSource::Report)})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
