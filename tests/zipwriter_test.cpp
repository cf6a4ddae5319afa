// TZipWriter: the archive holds every entry as written (whole, or in pieces
// of either kind), in order, readable by its directory and front to back,
// and the same entries make the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MemoryDisk.h"
#include "storage/ZipWriter.h"
#include "storage/kvFileUtils.h"
#include "tests/ZipReader.h"

namespace {

struct TEntryWritten {
  std::string name;
  std::string bytes;
  size_t piece;  // written in pieces of this size, markup and text in turn; 0: with AddEntry
};

// Text that deflates well, then bytes that hardly deflate.
std::string Mixed(size_t size) {
  std::string bytes;
  uint32_t x = 12345;
  for (size_t i = 0; bytes.size() < size; ++i) {
    if (i % 2 == 0) {
      bytes += "<row r=\"" + std::to_string(i) + "\"><c r=\"A1\" t=\"inlineStr\"><is><t>text</t></is></c></row>";
    } else {
      for (int k = 0; k < 64; ++k) {
        x = x * 1103515245 + 12345;
        bytes += static_cast<char>(x >> 24);
      }
    }
  }
  bytes.resize(size);
  return bytes;
}

std::string WriteArchive(const std::vector<TEntryWritten>& entries) {
  TMemoryDisk disk;
  disk.AddFolder("/out");
  TAtomicFileWriter file(disk, "/out/a.zip", false);
  TZipWriter zip(file);
  for (const TEntryWritten& entry : entries) {
    if (entry.piece == 0) {
      zip.AddEntry(entry.name, entry.bytes);
      continue;
    }
    zip.StartEntry(entry.name);
    for (size_t at = 0, k = 0; at < entry.bytes.size(); at += entry.piece, ++k)
      zip.Write(std::string_view(entry.bytes).substr(at, entry.piece), k % 2 ? TPieceKind::Text : TPieceKind::Markup);
    zip.EndEntry();
  }
  zip.Finish();
  file.Commit();
  return disk.FileContent("/out/a.zip");
}

TEST(ZipWriterTest, EveryEntryComesBackAsWrittenInOrderWithTheFixedDate) {
  const std::vector<TEntryWritten> entries = {
      {"[Content_Types].xml", "<Types/>", 0},
      {"empty", "", 0},
      {"empty in pieces", "", 1000},
      {"xl/worksheets/sheet1.xml", Mixed(3 * 1024 * 1024 + 17), 70000},  // more than the output buffer
      {"one byte at a time", Mixed(3000), 1},
      {"docProps/app.xml", Mixed(200000), 0},
  };
  const std::string archive = WriteArchive(entries);
  const std::vector<TZipEntryRead> read = ReadZip(archive);
  ASSERT_EQ(read.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(read[i].name, entries[i].name);
    EXPECT_TRUE(read[i].bytes == entries[i].bytes) << entries[i].name;
    EXPECT_EQ(read[i].dosDate, (1 << 5) | 1) << "1 January 1980";
    EXPECT_EQ(read[i].dosTime, 0);
    // Only an entry written in pieces has its sizes after its data.
    EXPECT_EQ(read[i].flags, entries[i].piece ? 0x0008 : 0) << entries[i].name;
  }
  EXPECT_TRUE(WriteArchive(entries) == archive) << "the same entries make the same bytes";
}

TEST(ZipWriterTest, AnArchiveWithoutEntriesIsItsEndRecordAlone) {
  const std::string archive = WriteArchive({});
  EXPECT_EQ(archive.size(), 22u);
  EXPECT_TRUE(ReadZip(archive).empty());
}

}  // namespace
