#include "tebin/core/archive.h"

namespace tebin {

void ArchiveWriter::WriteCount(uint32_t count) {
  if (count < 0xFFFF) {
    WriteU16(static_cast<uint16_t>(count));
  } else {
    WriteU16(0xFFFF);
    WriteU32(count);
  }
}

void ArchiveWriter::WriteString(std::string_view text) {
  const size_t n = text.size();
  if (n < 0xFF) {
    WriteU8(static_cast<uint8_t>(n));
  } else if (n < 0xFFFE) {
    WriteU8(0xFF);
    WriteU16(static_cast<uint16_t>(n));
  } else {
    WriteU8(0xFF);
    WriteU16(0xFFFF);
    WriteU32(static_cast<uint32_t>(n));
  }
  WriteBytes(text);
}

bool ArchiveReader::ReadCount(uint32_t* count, uint32_t max_count) {
  uint16_t small;
  if (!in_.ReadU16(&small)) return false;
  uint32_t n = small;
  if (small == 0xFFFF && !in_.ReadU32(&n)) return false;
  if (n > max_count) {
    in_.Fail();
    return false;
  }
  *count = n;
  return true;
}

bool ArchiveReader::ReadString(std::string* text) {
  uint8_t b;
  if (!in_.ReadU8(&b)) return false;
  uint32_t n = b;
  if (b == 0xFF) {
    uint16_t w;
    if (!in_.ReadU16(&w)) return false;
    n = w;
    // 0xFFFE announces a UTF-16 string in the class library; stored files of
    // this program never hold one, so it is treated as damage.
    if (w == 0xFFFE) {
      in_.Fail();
      return false;
    }
    if (w == 0xFFFF && !in_.ReadU32(&n)) return false;
  }
  return in_.ReadBytes(n, text);
}

}  // namespace tebin
