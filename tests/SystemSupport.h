#pragma once
// What the tests need of the system they run on, in one place: a scratch
// folder, and the POSIX-only tools (file modes, named pipes, a file size
// limit, root). A test of something only one system has says so and skips
// on the other with SKIP_UNLESS_POSIX or SKIP_UNLESS_WINDOWS.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#ifdef _WIN32
#include <io.h>

#include "platform/Win32Disk.h"
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32
inline constexpr bool kPosixSystem = false;
#else
inline constexpr bool kPosixSystem = true;
#endif

#define SKIP_UNLESS_POSIX(why) \
  if (!kPosixSystem) GTEST_SKIP() << "POSIX only: " << why
#define SKIP_UNLESS_WINDOWS(why) \
  if (kPosixSystem) GTEST_SKIP() << "Windows only: " << why

// A path of the program's own (windows-1251 bytes) as std::filesystem and
// the file streams take it, and a name they give back as the program's
// bytes. On Windows the bytes go through UTF-16 with code page 1251, as the
// program's own calls do, never through the machine's ANSI code page.
#ifdef _WIN32
inline std::filesystem::path FsPath(const std::string& bytes) { return std::filesystem::path(WideFromCp1251(bytes)); }
inline std::string ProgramName(const std::filesystem::path& path) { return Cp1251FromWide(path.wstring()); }
#else
inline std::filesystem::path FsPath(const std::string& bytes) { return std::filesystem::path(bytes); }
inline std::string ProgramName(const std::filesystem::path& path) { return path.string(); }
#endif

// Removes a folder and everything in it when it goes, quietly. A fixture
// declares it before the members that may keep files open there (a log):
// members go in the reverse order, and Windows removes no folder that still
// holds an open file.
struct TFolderRemoval {
  std::string Folder;
  ~TFolderRemoval() {
    std::error_code ignored;
    if (!Folder.empty()) std::filesystem::remove_all(Folder, ignored);
  }
};

// A new, empty folder under the tests' temporary folder: prefix and random
// letters.
inline std::string MakeScratchFolder(const std::string& prefix) {
  std::random_device random;
  for (;;) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / (prefix + std::to_string(random()));
    std::error_code error;
    if (std::filesystem::create_directory(folder, error)) return folder.string();
    if (error) return {};
  }
}

#ifdef _WIN32

inline bool RunningAsRoot() { return false; }
inline bool MakeFifo(const std::string&) { return false; }
inline int MakePipe(int fds[2]) { return _pipe(fds, 4096, 0x8000 /* _O_BINARY */); }

// Windows has no file size limit for a process.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(uint64_t) {}
  bool Ok() const { return false; }
};

#else

inline bool RunningAsRoot() { return geteuid() == 0; }
inline bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }
inline int MakePipe(int fds[2]) { return pipe(fds); }

// A file size limit stands in for a full disk: the write that crosses it
// fails (SIGXFSZ is ignored meanwhile, as the program does).
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(uint64_t bytes) {
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    struct rlimit lower = old_;
    lower.rlim_cur = static_cast<rlim_t>(bytes);
    ok_ = setrlimit(RLIMIT_FSIZE, &lower) == 0;
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
  bool Ok() const { return ok_; }

 private:
  struct rlimit old_ {};
  sighandler_t oldHandler_;
  bool ok_ = false;
};

#endif
