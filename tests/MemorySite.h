#pragma once
// A site on the memory disk as a first run leaves it under /site: the
// bundled templates and reference lists, an empty input folder and configs
// folder, and settings that point there, for whole runs at fixed dates; and
// an observer that keeps the run's log lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "convert/RunObserver.h"
#include "platform/MemoryDisk.h"
#include "storage/Settings.h"
#include "storage/SettingsFile.h"

inline std::string RealFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void LayOutMemorySite(TMemoryDisk& disk, TSettings& settings) {
  const std::filesystem::path data = std::filesystem::path(VARNO_SOURCE_DIR) / "data";
  for (const char* folder : {"templates", "varno_BASE"})
    for (const auto& e : std::filesystem::directory_iterator(data / folder))
      disk.AddFile(std::string("/site/") + folder + "/" + e.path().filename().string(), RealFile(e.path()));
  disk.AddFolder("/site/input");
  disk.AddFolder("/site/www/configs");
  settings.TemplatesDir = "/site/templates";
  settings.BaseDir = "/site/varno_BASE";
  settings.FilesDir = "/site/input";
  settings.WwwDir = "/site/www";
  std::string missing;
  DerivePaths(disk, settings, missing);
  EXPECT_EQ(missing, "");
  settings.IpSubnets.emplace();
}

class TLogObserver : public IRunObserver {
 public:
  std::vector<std::string> Lines;
  void Log(const std::string& text) override { Lines.push_back(text); }
  void BeginProgress(const TProgressPhase&) override {}
  void Progress(const std::string&, int) override {}
  void ProcessMessages() override {}
  void Pause(int) override {}
};
