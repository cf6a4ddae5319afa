#pragma once
// A zip archive written front to back into a TAtomicFileWriter, without
// seeking: an entry written in pieces is deflated as they come
// (TPieceDeflater) and followed by a data descriptor with its checksum and
// sizes, so an entry of any length costs the memory of the deflater and one
// output buffer, and the archive needs no scratch file. A whole entry is
// deflated by zlib. Every entry carries the same fixed date (1 January 1980),
// so the same entries give the same bytes, and a file that comes out as it
// was can be left alone (TAtomicFileWriter::KeepingSame).
//
// The archive keeps to the zip format without its 64-bit extension: an
// entry, and the archive, end before 4 GB; beyond that the writer throws
// EFCreateError naming the file rather than writing a damaged archive.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/PieceDeflater.h"
#include "storage/kvFileUtils.h"

class TZipWriter {
 public:
  explicit TZipWriter(TAtomicFileWriter& file);
  ~TZipWriter();
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  // An entry whose bytes follow in pieces, through Write, up to EndEntry;
  // kind says where the piece's repeats may be (TPieceDeflater).
  void StartEntry(std::string name);
  void Write(std::string_view piece, TPieceKind kind = TPieceKind::Markup);
  void EndEntry();
  // A whole entry at once.
  void AddEntry(std::string name, std::string_view bytes);
  // Writes the archive's directory; the file is then complete (Commit is the
  // caller's).
  void Finish();

 private:
  struct TEntry {
    std::string name;
    uint16_t flags = 0;
    uint32_t crc = 0;
    uint64_t packed = 0, size = 0, offset = 0;
  };
  static void EntryFields(std::string& out, const TEntry& entry);
  void LocalHeader(const TEntry& entry);
  void Emit(std::string_view bytes);
  [[noreturn]] void TooLarge();

  TAtomicFileWriter& file_;
  TPieceDeflater deflater_;
  std::vector<TEntry> entries_;
  bool open_ = false;  // an entry is being written
  uint64_t written_ = 0;  // bytes of the archive so far
};
