/*
 * Writes a recording record by record through one reused payload buffer. Each step encodes into
 * that buffer, and writeRecord puts type, length and CRC in front of it and empties it again.
 * After finish the file is closed, and further calls answer TZA_StatusIoError.
 */
#include "StreamWriter.h"

#include "Crc32.h"

namespace tzasim {

TZA_Status StreamWriter::create(const std::string& path, const RecordedDevice& device,
                                std::unique_ptr<StreamWriter>& out) {
  std::FILE* file = std::fopen(path.c_str(), "wbe");
  if (!file) return TZA_StatusIoError;
  // From here the writer owns the file, so every early return closes it through the destructor.
  std::unique_ptr<StreamWriter> writer(new StreamWriter(file));
  ByteWriter header;
  encodeFileHeader(header);
  if (std::fwrite(header.data().data(), 1, header.data().size(), file) != header.data().size())
    return TZA_StatusIoError;
  encodeDevice(device, writer->payload_);
  if (TZA_Status s = writer->writeRecord(kRecordDevice)) return s;
  out = std::move(writer);
  return TZA_StatusOk;
}

StreamWriter::~StreamWriter() {
  if (file_) std::fclose(file_);
}

TZA_Status StreamWriter::writeRecord(RecordType type) {
  const std::vector<uint8_t>& p = payload_.data();
  if (p.size() > UINT32_MAX) return TZA_StatusIoError;
  ByteWriter header;
  header.u32(type);
  header.u32(static_cast<uint32_t>(p.size()));
  header.u32(crc32(p.data(), p.size()));
  bool ok = std::fwrite(header.data().data(), 1, header.data().size(), file_) == header.data().size() &&
            (p.empty() || std::fwrite(p.data(), 1, p.size(), file_) == p.size());
  payload_.clear();
  return ok ? TZA_StatusOk : TZA_StatusIoError;
}

TZA_Status StreamWriter::append(const TZA_Frame& frame) {
  if (!file_) return TZA_StatusIoError;
  encodeFrame(frame, payload_);
  TZA_Status s = writeRecord(kRecordFrame);
  // Counts only frames fully handed to the stream; the reader compares this number with the frame
  // records it finds.
  if (s == TZA_StatusOk) ++frames_;
  return s;
}

TZA_Status StreamWriter::finish() {
  if (!file_) return TZA_StatusIoError;
  encodeEnd(frames_, payload_);
  TZA_Status s = writeRecord(kRecordEnd);
  // Closing flushes buffered bytes, so an error can first show here. The pointer is invalid either
  // way and is cleared so that the destructor does not close it twice.
  if (std::fclose(file_) != 0) s = TZA_StatusIoError;
  file_ = nullptr;
  return s;
}

}  // namespace tzasim
