/*
 * Replaces or appends a file name's extension.
 */
#include "platform/Platform.h"

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // Example: "a/b.txt" gives "a/b.ini", while "a.d/b" and "a/.x" get ".ini" appended.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) return path.substr(0, dot) + ext;
  return path + ext;
}
