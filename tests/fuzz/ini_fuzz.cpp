// Loads arbitrary bytes as an INI document and runs every query on it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "storage/Errors.h"
#include "storage/kvFileUtils.h"
#include "storage/kvIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/varno_ini_fuzz_" + std::to_string(getpid()) + ".ini";
  if (!WriteFileAtomic(RealDisk(), path, std::string(reinterpret_cast<const char*>(data), size), false)) return 0;
  try {
    TkvIniFile ini(RealDisk(), path, true);
    TStringList sections;
    ini.ReadSections(sections);
    for (const auto& section : sections) {
      TStringList keys;
      ini.ReadSectionKeys(section, keys);
      for (const auto& key : keys) {
        (void)ini.ReadString(section, key, "?");
        (void)ini.ReadInteger(section, key, -1);
        (void)ini.ReadBool(section, key, false);
      }
      TStringList values({"a=1", "b"});
      ini.ReadSectionValues(section, values);
    }
    ini.WriteString("X", "y", "z");  // read-only: changes stay in memory
    TStringList all;
    ini.GetStrings(all);
  } catch (const EVarnoError&) {
  }
  return 0;
}
