#pragma once
// A zip archive written front to back into a TAtomicFileWriter, without
// seeking: each entry is deflated as its bytes come and followed by a data
// descriptor with its checksum and sizes, so an entry of any length costs the
// memory of the deflater and one output buffer, and the archive needs no
// scratch file. Every entry carries the same fixed date (1 January 1980), so
// the same entries give the same bytes, and a file that comes out as it was
// can be left alone (TAtomicFileWriter::KeepingSame).
//
// The archive keeps to the zip format without its 64-bit extension: an
// entry, and the archive, end before 4 GB; beyond that the writer throws
// EFCreateError naming the file rather than writing a damaged archive.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/kvFileUtils.h"

class TZipWriter {
 public:
  // level: zlib's deflate level, 1 (fastest) to 9 (smallest).
  TZipWriter(TAtomicFileWriter& file, int level);
  ~TZipWriter();
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  // An entry whose bytes follow in pieces, through Write, up to EndEntry.
  void StartEntry(std::string name);
  void Write(std::string_view bytes);
  void EndEntry();
  // A whole entry at once.
  void AddEntry(std::string name, std::string_view bytes);
  // Writes the archive's directory; the file is then complete (Commit is the
  // caller's).
  void Finish();

 private:
  struct TEntry {
    std::string name;
    uint32_t crc = 0;
    uint64_t packed = 0, size = 0, offset = 0;
  };
  struct TDeflater;
  void Deflate(std::string_view bytes, bool last);
  void Emit(std::string_view bytes);
  [[noreturn]] void TooLarge();

  TAtomicFileWriter& file_;
  uint16_t flags_;
  std::unique_ptr<TDeflater> deflater_;
  std::vector<TEntry> entries_;
  bool open_ = false;  // an entry is being written
  uint64_t written_ = 0;  // bytes of the archive so far
};
