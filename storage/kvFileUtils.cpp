#include "storage/kvFileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadWholeFile(const std::string& path, std::string& content) {
  content.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  content.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    content.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

static bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteFileAtomic(const std::string& path, const std::string& content) {
  const std::string dir = ExtractFilePath(path);
  std::string tmpl = (dir.empty() ? std::string("./") : dir) + ".varno_tmp_XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  bool ok = WriteAll(fd, content.data(), content.size());
  ok = ok && fchmod(fd, 0644) == 0;
  ok = (close(fd) == 0) && ok;
  if (ok) ok = rename(name.data(), path.c_str()) == 0;
  if (!ok) unlink(name.data());
  return ok;
}

bool DeleteFileAt(const std::string& path) { return unlink(path.c_str()) == 0; }

bool CopyFileTo(const std::string& src, const std::string& dst) {
  std::string content;
  return ReadWholeFile(src, content) && WriteFileAtomic(dst, content);
}

void SyncAllFiles() { sync(); }

std::vector<TDirEntry> ListFiles(const std::string& dir, const std::string& suffix) {
  std::vector<TDirEntry> out;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return out;
  const std::string base = AddBackslash(dir);
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;
    if (!suffix.empty()) {
      if (name.size() < suffix.size()) continue;
      bool match = true;
      for (size_t i = 0; i < suffix.size(); ++i) {
        const char a = static_cast<char>(tolower(static_cast<unsigned char>(name[name.size() - suffix.size() + i])));
        const char b = static_cast<char>(tolower(static_cast<unsigned char>(suffix[i])));
        if (a != b) match = false;
      }
      if (!match) continue;
    }
    struct stat st {};
    if (stat((base + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    out.push_back({name, static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int64_t>(st.st_mtim.tv_nsec)});
  }
  closedir(d);
  std::sort(out.begin(), out.end(), [](const TDirEntry& a, const TDirEntry& b) { return a.name < b.name; });
  return out;
}

std::string AddBackslash(const std::string& path) {
  std::string p = path;
  if (!p.empty() && p[0] == '"') {
    // Unquote: the text between the quotes, doubled quotes counting as one.
    std::string r;
    size_t i = 1;
    while (i < p.size()) {
      if (p[i] == '"') {
        if (i + 1 < p.size() && p[i + 1] == '"') {
          r += '"';
          i += 2;
          continue;
        }
        break;
      }
      r += p[i++];
    }
    p = r;
  }
  if (!p.empty() && p.back() != '/') p += '/';
  return p;
}

std::string ExtractFilePath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetWinDir() {
  char buf[4096];
  if (getcwd(buf, sizeof buf)) return buf;
  return ".";
}

void ForceDirs(const std::string& path) {
  if (path.empty()) return;
  std::string p = path;
  if (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty() || DirExists(p)) return;
  const std::string parent = ExtractFilePath(p);
  if (!parent.empty() && parent != p && parent != "/") ForceDirs(parent);
  mkdir(p.c_str(), 0755);
}
