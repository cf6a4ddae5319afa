/*
 * Writes a zip archive front to back into the atomic file, counting each byte it emits in
 * written_, so every entry's offset and the directory's start are known without seeking.
 * StartEntry writes a local header with zero checksum and sizes, Write hands pieces to the
 * deflater, which sends its output straight to the file, and EndEntry follows the data with a
 * descriptor holding the real values. AddEntry deflates a whole entry at once and puts the real
 * values in its header. Finish closes any open entry and writes the central directory from
 * entries_, then the end record.
 */
#include "storage/ZipWriter.h"

#include <zlib.h>

#include <limits>
#include <optional>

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
// MS-DOS date bits hold the years since 1980 from bit 9, the month from bit 5 and the day in the
// low five bits, so 0, 1 and 1 give 1 January 1980.
constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
// Sizes, offsets and the directory's start are 32-bit fields, so none may pass this.
constexpr uint64_t kFormatLimit = std::numeric_limits<uint32_t>::max();

// Little-endian, as zip stores its numbers: 0x0102 is written as 02 then 01.
void Put16(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A whole entry deflated by zlib at its default level (raw deflate, as zip
// holds it); nullopt when zlib fails.
std::optional<std::string> Deflated(std::string_view bytes) {
  z_stream stream{};
  // A negative window size asks zlib for raw deflate, with no zlib header or trailer.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::nullopt;
  // deflateBound gives room for the whole output, so one Z_FINISH call must end the stream; any
  // status other than Z_STREAM_END counts as a failure.
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

}  // namespace

TZipWriter::TZipWriter(TAtomicFileWriter& file)
    : file_(file), deflater_([this](std::string_view bytes) { Emit(bytes); }) {}

TZipWriter::~TZipWriter() = default;

void TZipWriter::Emit(std::string_view bytes) {
  file_.AppendBytes(bytes);
  written_ += bytes.size();
}

void TZipWriter::TooLarge() {
  throw EFCreateError(file_.Path(), "the archive would pass the zip format's limit of 4 GB");
}

// The fields an entry's local header and its directory header share, from
// the version needed to extract to the length of the extra field.
void TZipWriter::EntryFields(std::string& out, const TEntry& entry) {
  Put16(out, kVersion);
  Put16(out, entry.flags);
  Put16(out, kDeflated);
  Put16(out, kDosTime);
  Put16(out, kDosDate);
  Put32(out, entry.crc);
  Put32(out, static_cast<uint32_t>(entry.packed));
  Put32(out, static_cast<uint32_t>(entry.size));
  Put16(out, static_cast<uint16_t>(entry.name.size()));
  Put16(out, 0);  // extra field
}

void TZipWriter::LocalHeader(const TEntry& entry) {
  // An offset past the limit could not be stored, and the end record counts entries in 16 bits, so
  // a 65536th entry is refused.
  if (written_ > kFormatLimit || entries_.size() >= 0xFFFF) TooLarge();
  std::string header;
  Put32(header, kLocalHeader);
  EntryFields(header, entry);
  header += entry.name;
  Emit(header);
}

void TZipWriter::StartEntry(std::string name) {
  EndEntry();
  TEntry entry;
  entry.name = std::move(name);
  entry.flags = kSizesAfterData;
  // Taken before the header is emitted, so the directory points at the header's first byte.
  entry.offset = written_;
  // The checksum and sizes are not known yet: they follow the data.
  LocalHeader(entry);
  entries_.push_back(std::move(entry));
  deflater_.Reset();
  open_ = true;
}

void TZipWriter::Write(std::string_view piece, TPieceKind kind) { deflater_.Piece(piece, kind); }

void TZipWriter::EndEntry() {
  if (!open_) return;
  open_ = false;
  deflater_.Finish();
  // Checked after Finish has flushed the deflater's last bytes, so the counts are final.
  if (deflater_.Size() > kFormatLimit || deflater_.Packed() > kFormatLimit) TooLarge();
  // The stored entry gets the real values, so its directory header carries them even though its
  // local header held zeros.
  TEntry& entry = entries_.back();
  entry.crc = deflater_.Crc();
  entry.size = deflater_.Size();
  entry.packed = deflater_.Packed();
  std::string descriptor;
  Put32(descriptor, kDataDescriptor);
  Put32(descriptor, entry.crc);
  Put32(descriptor, static_cast<uint32_t>(entry.packed));
  Put32(descriptor, static_cast<uint32_t>(entry.size));
  Emit(descriptor);
}

void TZipWriter::AddEntry(std::string name, std::string_view bytes) {
  EndEntry();
  // Checked before deflating, since the size must fit its 32-bit field.
  if (bytes.size() > kFormatLimit) TooLarge();
  std::optional<std::string> deflated = Deflated(bytes);
  if (!deflated) throw EFCreateError(file_.Path(), "zlib could not deflate");
  // Flags stay 0 here: the header holds the checksum and sizes, and no descriptor follows.
  TEntry entry;
  entry.name = std::move(name);
  entry.offset = written_;
  entry.crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
  entry.size = bytes.size();
  entry.packed = deflated->size();
  LocalHeader(entry);
  Emit(*deflated);
  entries_.push_back(std::move(entry));
}

void TZipWriter::Finish() {
  EndEntry();
  const uint64_t start = written_;
  std::string directory;
  for (const TEntry& entry : entries_) {
    Put32(directory, kCentralHeader);
    Put16(directory, kVersion);  // made by: MS-DOS, 2.0
    EntryFields(directory, entry);
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, static_cast<uint32_t>(entry.offset));
    directory += entry.name;
  }
  const size_t directorySize = directory.size();
  // Checked before the end record is appended, so directorySize covers the headers alone.
  if (start + directorySize > kFormatLimit) TooLarge();
  Put32(directory, kEndOfDirectory);
  Put16(directory, 0);  // this disk
  Put16(directory, 0);  // the directory's disk
  // The same count twice, for this disk and for the whole archive, which is one disk.
  Put16(directory, static_cast<uint16_t>(entries_.size()));
  Put16(directory, static_cast<uint16_t>(entries_.size()));
  Put32(directory, static_cast<uint32_t>(directorySize));
  Put32(directory, static_cast<uint32_t>(start));
  Put16(directory, 0);  // comment
  Emit(directory);
}
