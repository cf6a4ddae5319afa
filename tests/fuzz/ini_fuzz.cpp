// Loads arbitrary bytes as an INI document and runs every query on it. The
// document lies on the memory disk: the fuzzer leaves no file behind.
#include <cstdint>
#include <string>

#include "platform/MemoryDisk.h"
#include "storage/Errors.h"
#include "storage/kvIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryDisk disk;
  disk.AddFile("/fuzz.ini", std::string(reinterpret_cast<const char*>(data), size));
  try {
    TkvIniFile ini(disk, "/fuzz.ini", true);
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
