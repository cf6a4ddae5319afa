#pragma once
// The tests' reading of a zip archive, strict where unzip tools are lenient:
// every entry is found both from the directory at the end and by walking
// the local headers from the start, each inflated with zlib and checked
// against its checksum and sizes in the directory and in its data
// descriptor. A fault is a test failure, and the entries read so far are
// returned.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

struct TZipEntryRead {
  std::string name;
  std::string bytes;
  uint16_t flags = 0, dosTime = 0, dosDate = 0;
};

namespace zip_reader {

inline uint32_t Get(const std::string& zip, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(zip.at(at + static_cast<size_t>(i)));
  return value;
}

// Inflates the raw deflate stream at zip[at]; packed gets its length.
inline bool Inflate(const std::string& zip, size_t at, std::string& out, size_t& packed) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + at));
  stream.avail_in = static_cast<uInt>(zip.size() - at);
  char buffer[65536];
  int status;
  do {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
  } while (status == Z_OK);
  packed = zip.size() - at - stream.avail_in;
  inflateEnd(&stream);
  return status == Z_STREAM_END;
}

}  // namespace zip_reader

inline std::vector<TZipEntryRead> ReadZip(const std::string& zip) {
  using zip_reader::Get;
  std::vector<TZipEntryRead> entries;
  if (zip.size() < 22 || Get(zip, zip.size() - 22, 4) != 0x06054b50) {
    ADD_FAILURE() << "no end of directory record at the end";
    return entries;
  }
  const size_t end = zip.size() - 22;
  const uint32_t count = Get(zip, end + 10, 2), directorySize = Get(zip, end + 12, 4), directory = Get(zip, end + 16, 4);
  EXPECT_EQ(Get(zip, end + 8, 2), count);
  EXPECT_EQ(directory + directorySize, end) << "the directory ends where the end record begins";
  size_t at = directory, local = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (Get(zip, at, 4) != 0x02014b50) {
      ADD_FAILURE() << "entry " << i << ": no directory header";
      return entries;
    }
    TZipEntryRead entry;
    entry.flags = static_cast<uint16_t>(Get(zip, at + 8, 2));
    EXPECT_EQ(Get(zip, at + 10, 2), 8u) << "deflated";
    entry.dosTime = static_cast<uint16_t>(Get(zip, at + 12, 2));
    entry.dosDate = static_cast<uint16_t>(Get(zip, at + 14, 2));
    const uint32_t crc = Get(zip, at + 16, 4), packed = Get(zip, at + 20, 4), size = Get(zip, at + 24, 4);
    const uint32_t nameSize = Get(zip, at + 28, 2), extra = Get(zip, at + 30, 2), comment = Get(zip, at + 32, 2);
    const uint32_t offset = Get(zip, at + 42, 4);
    entry.name = zip.substr(at + 46, nameSize);
    at += 46 + nameSize + extra + comment;
    // The local header follows the one before it, with the same name.
    EXPECT_EQ(offset, local) << entry.name << ": entries follow one another";
    EXPECT_EQ(Get(zip, offset, 4), 0x04034b50u) << entry.name;
    EXPECT_EQ(Get(zip, offset + 6, 2), entry.flags) << entry.name;
    EXPECT_EQ(zip.substr(offset + 30, Get(zip, offset + 26, 2)), entry.name);
    const size_t data = offset + 30 + Get(zip, offset + 26, 2) + Get(zip, offset + 28, 2);
    size_t inflated = 0;
    EXPECT_TRUE(zip_reader::Inflate(zip, data, entry.bytes, inflated)) << entry.name << ": a whole deflate stream";
    EXPECT_EQ(inflated, packed) << entry.name;
    EXPECT_EQ(entry.bytes.size(), size) << entry.name;
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(entry.bytes.data()), static_cast<uInt>(entry.bytes.size())), crc)
        << entry.name;
    local = data + inflated;
    if (entry.flags & 0x0008) {
      // The data descriptor repeats the checksum and sizes.
      EXPECT_EQ(Get(zip, local, 4), 0x08074b50u) << entry.name;
      EXPECT_EQ(Get(zip, local + 4, 4), crc) << entry.name;
      EXPECT_EQ(Get(zip, local + 8, 4), packed) << entry.name;
      EXPECT_EQ(Get(zip, local + 12, 4), size) << entry.name;
      local += 16;
    }
    entries.push_back(std::move(entry));
  }
  EXPECT_EQ(local, directory) << "the directory follows the last entry";
  return entries;
}

// The bytes of the entry named name; a failure when there is none.
inline std::string ZipPart(const std::vector<TZipEntryRead>& entries, const std::string& name) {
  for (const TZipEntryRead& entry : entries)
    if (entry.name == name) return entry.bytes;
  ADD_FAILURE() << "no part " << name;
  return "";
}
