#include "storage/ZipWriter.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "storage/Errors.h"

namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kDataDescriptor = 0x08074b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfDirectory = 0x06054b50;
constexpr uint16_t kVersion = 20;  // 2.0: deflate
constexpr uint16_t kDeflated = 8;
// General purpose flags: the sizes and checksum follow the data.
constexpr uint16_t kSizesAfterData = 0x0008;
// 1 January 1980, 00:00, in MS-DOS form: the earliest date the format holds.
constexpr uint16_t kDosTime = 0;
constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr uint64_t kFormatLimit = std::numeric_limits<uint32_t>::max();
// Deflated bytes are handed to the file in pieces of this size.
constexpr size_t kOutputSize = 64 * 1024;

void Put16(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The deflate level's mark in the flags (bits 1 and 2), as zip tools set it.
uint16_t LevelFlags(int level) {
  if (level <= 1) return 6;  // super fast
  if (level == 2) return 4;  // fast
  if (level >= 8) return 2;  // maximum
  return 0;
}

}  // namespace

struct TZipWriter::TDeflater {
  z_stream stream{};
  bool started = false;
  std::string output = std::string(kOutputSize, '\0');
  uint32_t crc = 0;
  uint64_t size = 0, packed = 0;

  ~TDeflater() {
    if (started) deflateEnd(&stream);
  }
};

TZipWriter::TZipWriter(TAtomicFileWriter& file, int level)
    : file_(file), flags_(kSizesAfterData | LevelFlags(level)), deflater_(std::make_unique<TDeflater>()) {
  // Raw deflate (no zlib header): the zip entry is the bare stream.
  if (deflateInit2(&deflater_->stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw EFCreateError(file_.Path(), "zlib could not start a deflater");
  deflater_->started = true;
}

TZipWriter::~TZipWriter() = default;

void TZipWriter::Emit(std::string_view bytes) {
  file_.AppendBytes(bytes);
  written_ += bytes.size();
}

void TZipWriter::TooLarge() {
  throw EFCreateError(file_.Path(), "the archive would pass the zip format's limit of 4 GB");
}

void TZipWriter::StartEntry(std::string name) {
  if (open_) EndEntry();
  if (written_ > kFormatLimit || entries_.size() >= 0xFFFF) TooLarge();
  TEntry entry;
  entry.name = std::move(name);
  entry.offset = written_;
  std::string header;
  Put32(header, kLocalHeader);
  Put16(header, kVersion);
  Put16(header, flags_);
  Put16(header, kDeflated);
  Put16(header, kDosTime);
  Put16(header, kDosDate);
  Put32(header, 0);  // checksum and sizes: in the descriptor after the data
  Put32(header, 0);
  Put32(header, 0);
  Put16(header, static_cast<uint16_t>(entry.name.size()));
  Put16(header, 0);
  header += entry.name;
  Emit(header);
  entries_.push_back(std::move(entry));
  TDeflater& d = *deflater_;
  deflateReset(&d.stream);
  d.crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
  d.size = d.packed = 0;
  open_ = true;
}

void TZipWriter::Write(std::string_view bytes) {
  if (!bytes.empty()) Deflate(bytes, false);
}

void TZipWriter::Deflate(std::string_view bytes, bool last) {
  TDeflater& d = *deflater_;
  // (zlib's checksum of a null pointer is its start value, not the same.)
  if (!bytes.empty()) d.crc = static_cast<uint32_t>(crc32_z(d.crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
  d.size += bytes.size();
  d.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  // zlib counts in unsigned int; a larger piece goes in rounds.
  size_t left = bytes.size();
  for (;;) {
    const auto round = static_cast<uInt>(std::min<size_t>(left, std::numeric_limits<uInt>::max()));
    d.stream.avail_in = round;
    left -= round;
    const int flush = last && left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int status;
    do {
      d.stream.next_out = reinterpret_cast<Bytef*>(d.output.data());
      d.stream.avail_out = static_cast<uInt>(d.output.size());
      status = deflate(&d.stream, flush);
      if (status == Z_STREAM_ERROR) throw EFCreateError(file_.Path(), "zlib could not deflate");
      const size_t produced = d.output.size() - d.stream.avail_out;
      d.packed += produced;
      Emit(std::string_view(d.output.data(), produced));
    } while (d.stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    if (left == 0) break;
  }
}

void TZipWriter::EndEntry() {
  if (!open_) return;
  open_ = false;
  Deflate({}, true);
  TDeflater& d = *deflater_;
  if (d.size > kFormatLimit || d.packed > kFormatLimit) TooLarge();
  TEntry& entry = entries_.back();
  entry.crc = d.crc;
  entry.size = d.size;
  entry.packed = d.packed;
  std::string descriptor;
  Put32(descriptor, kDataDescriptor);
  Put32(descriptor, entry.crc);
  Put32(descriptor, static_cast<uint32_t>(entry.packed));
  Put32(descriptor, static_cast<uint32_t>(entry.size));
  Emit(descriptor);
}

void TZipWriter::AddEntry(std::string name, std::string_view bytes) {
  StartEntry(std::move(name));
  Write(bytes);
  EndEntry();
}

void TZipWriter::Finish() {
  EndEntry();
  const uint64_t start = written_;
  std::string directory;
  for (const TEntry& entry : entries_) {
    Put32(directory, kCentralHeader);
    Put16(directory, kVersion);  // made by: MS-DOS, 2.0
    Put16(directory, kVersion);
    Put16(directory, flags_);
    Put16(directory, kDeflated);
    Put16(directory, kDosTime);
    Put16(directory, kDosDate);
    Put32(directory, entry.crc);
    Put32(directory, static_cast<uint32_t>(entry.packed));
    Put32(directory, static_cast<uint32_t>(entry.size));
    Put16(directory, static_cast<uint16_t>(entry.name.size()));
    Put16(directory, 0);  // extra field
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, static_cast<uint32_t>(entry.offset));
    directory += entry.name;
  }
  const size_t directorySize = directory.size();
  if (start + directorySize > kFormatLimit) TooLarge();
  Put32(directory, kEndOfDirectory);
  Put16(directory, 0);  // this disk
  Put16(directory, 0);  // the directory's disk
  Put16(directory, static_cast<uint16_t>(entries_.size()));
  Put16(directory, static_cast<uint16_t>(entries_.size()));
  Put32(directory, static_cast<uint32_t>(directorySize));
  Put32(directory, static_cast<uint32_t>(start));
  Put16(directory, 0);  // comment
  Emit(directory);
}
