// Placeholder until the INI document lands.
#include "storage/kvIniFile.h"

struct TkvIniFile::Impl {};
TkvIniFile::TkvIniFile(const std::string& fileName, bool readOnly) : fileName_(fileName), readOnly_(readOnly) {}
TkvIniFile::~TkvIniFile() = default;
std::string TkvIniFile::ReadString(const std::string&, const std::string&, const std::string& def) { return def; }
