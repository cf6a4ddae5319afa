#pragma once
// Shared pieces of the start-up tests: the tests' platform, and a temporary
// folder that stands in for the executable's folder.
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/NullPlatform.h"

// A fresh folder under the system's temporary folder, removed at the end.
class TTempDir {
 public:
  TTempDir() {
    std::random_device rd;
    for (;;) {
      path_ = std::filesystem::temp_directory_path() / ("varno_shell_" + std::to_string(rd()));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  std::string Path() const { return path_.string(); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << content;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

inline const std::vector<std::string>& TemplateNames() {
  static const std::vector<std::string> names = {
      "sh_start.txt",  "sh_list.txt",   "sh_sublist.txt", "sh_end.txt",    "sh_sort.txt",   "sh_sort_l.txt",
      "sh_svod6.txt",  "sh_svod7.txt",  "sh_svod8.txt",   "sh_svod9.txt",  "sh_svod10.txt", "sh_Usvod1.txt",
      "sh_Usvod2.txt", "sh_Usvod3.txt", "sh_Usvod4.txt",  "sh_Usvod5.txt"};
  return names;
}

inline const std::vector<std::string>& ReferenceNames() {
  static const std::vector<std::string> names = {"MAClist",  "winBIOS", "AwrdBios", "AmiBios",
                                                 "Chipsets", "IntelID", "SMART"};
  return names;
}

// Every template and reference file in dir/templates and dir/varno_BASE,
// except the ones named in skip.
inline void MakeSupportFiles(const std::string& dir, std::initializer_list<std::string> skip = {}) {
  auto skipped = [&](const std::string& n) {
    for (const std::string& s : skip)
      if (s == n) return true;
    return false;
  };
  for (const std::string& n : TemplateNames())
    if (!skipped(n)) WriteFile(dir + "/templates/" + n, "");
  for (const std::string& n : ReferenceNames())
    if (!skipped(n)) WriteFile(dir + "/varno_BASE/" + n, "");
  if (!skipped("input")) std::filesystem::create_directories(dir + "/input");
}

// Text lines joined with CR LF, each line ended.
inline std::string CrLfLines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}
