// The scratch folder on POSIX systems: mkdtemp makes it with mode 0700.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ScratchFolder.h"

TScratchFolder::TScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, so either gives the pattern /tmp/varno_w.XXXXXX, whose
  // trailing XXXXXX mkdtemp replaces with unique characters.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/varno_w.XXXXXX";
  // mkdtemp writes the new name into its argument, so the pattern is copied into a writable,
  // NUL-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    failure_ = pattern + ": " + std::strerror(errno);
    return;
  }
  // The trailing slash lets FilePath just append a name.
  path_ = std::string(name.data()) + "/";
}

TScratchFolder::~TScratchFolder() {
  if (path_.empty()) return;
  if (DIR* dir = opendir(path_.c_str())) {
    // Names are gathered first and unlinked only after closedir, so no entry is removed while the
    // directory is still being read.
    std::vector<std::string> names;
    while (const dirent* e = readdir(dir))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    closedir(dir);
    for (const std::string& n : names) unlink((path_ + n).c_str());
  }
  rmdir(path_.c_str());
}

std::string TScratchFolder::FilePath(const std::string& name) const { return path_ + name; }

bool TScratchFolder::ReadFile(const std::string& name, const std::function<void(std::string_view)>& take) const {
  // O_NOFOLLOW makes open fail when the name is a symbolic link, so the read does not follow a
  // link out of the folder.
  const int fd = open(FilePath(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    // A read interrupted by a signal is retried; end of file returns true, any other error false,
    // and the descriptor is closed in both cases.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return n == 0;
    }
    take(std::string_view(buffer.data(), static_cast<size_t>(n)));
  }
}
