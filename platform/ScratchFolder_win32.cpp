// The scratch folder on Windows: a new folder in the account's own
// temporary folder (which only that account may enter), named at random.
#include <windows.h>

#include <cstdio>
#include <random>
#include <vector>

#include "platform/ScratchFolder.h"
#include "platform/Win32Disk.h"

namespace {

// GetTempPathW returns the length written without its terminator, or the size it needs when the
// buffer is too small, so a result above the buffer size is treated as failure.
std::wstring TempFolder() {
  std::wstring path(MAX_PATH + 1, L'\0');
  const DWORD n = GetTempPathW(static_cast<DWORD>(path.size()), path.data());
  if (n == 0 || n > path.size()) return {};
  path.resize(n);
  return path;
}

// The path as the C library's narrow calls take it; the short form when the
// ANSI code page cannot spell it.
std::string AnsiPath(const std::wstring& path) {
  // Converts to the ANSI code page; with WC_NO_BEST_FIT_CHARS, a character that has no exact match
  // sets lossy instead of being swapped for a look-alike.
  const auto narrow = [](const std::wstring& wide, BOOL& lossy) {
    lossy = FALSE;
    // A length of -1 makes the size include the terminating NUL, which is cut off after the second
    // call.
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lossy);
    if (size <= 0) return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, out.data(), size, nullptr, &lossy);
    out.resize(static_cast<size_t>(size - 1));
    return out;
  };
  BOOL lossy = FALSE;
  std::string ansi = narrow(path, lossy);
  if (!lossy) return ansi;
  // When the long path cannot be spelled, its short form is tried; no short form, or one that is
  // still lossy, gives an empty string and the constructor fails.
  std::wstring shortPath(MAX_PATH + 1, L'\0');
  const DWORD n = GetShortPathNameW(path.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
  if (n == 0 || n > shortPath.size()) return {};
  shortPath.resize(n);
  ansi = narrow(shortPath, lossy);
  return lossy ? std::string() : ansi;
}


}  // namespace

TScratchFolder::TScratchFolder() {
  const std::wstring temp = TempFolder();
  if (temp.empty()) {
    failure_ = "no temporary folder";
    return;
  }
  std::random_device random;
  // Up to 16 random names are tried; a creation that fails, for example because the name already
  // exists, moves on to the next.
  for (int attempt = 0; attempt < 16; ++attempt) {
    wchar_t name[32];
    swprintf(name, 32, L"varno_w.%08x", static_cast<unsigned>(random()));
    const std::wstring folder = temp + name;
    if (!CreateDirectoryW(folder.c_str(), nullptr)) continue;
    path_ = AnsiPath(folder);
    // A folder whose path fopen could not take is removed again at once, so nothing is left
    // behind.
    if (path_.empty()) {
      RemoveDirectoryW(folder.c_str());
      failure_ = "the temporary folder's path has no form the C library takes";
      return;
    }
    path_ += "\\";
    return;
  }
  // Reached only when all 16 attempts failed.
  failure_ = Cp1251PathFromWide(temp) + ": cannot make a folder there";
}

TScratchFolder::~TScratchFolder() {
  if (path_.empty()) return;
  WIN32_FIND_DATAA found;
  const HANDLE find = FindFirstFileA((path_ + "*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      // Subfolders, including the "." and ".." entries the wildcard listing returns, are skipped;
      // only files are deleted.
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((path_ + found.cFileName).c_str());
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  RemoveDirectoryA(path_.c_str());
}

std::string TScratchFolder::FilePath(const std::string& name) const { return path_ + name; }

bool TScratchFolder::ReadFile(const std::string& name, const std::function<void(std::string_view)>& take) const {
  // Binary mode keeps the bytes as written, with no line-ending translation.
  std::FILE* file = std::fopen(FilePath(name).c_str(), "rb");
  if (!file) return false;
  std::vector<char> buffer(1 << 16);
  size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) take(std::string_view(buffer.data(), n));
  // fread returns 0 both at end of file and on an error; ferror tells the two apart, so a read
  // error returns false.
  const bool complete = !std::ferror(file);
  std::fclose(file);
  return complete;
}
