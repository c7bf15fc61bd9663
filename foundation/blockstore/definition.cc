// Definition file of a block-store table.
//
// A sequence of items, all numbers little-endian, no signature or count:
//
//   u16 tag, then the tag's value:
//     0 BlockSize      u32        8 MaxIDBlocks    u16       16 FileMask   text
//     1 StartBlocks    u16        9 IDBlocksNum    u16       17 Extension  text
//     2 MaxBlocks      u16       10 FixPartSize    u16       18 IDExt      text
//     3 BlocksNum      u16       11 FixFieldsNum   u16 n, n x u16 field numbers
//     4 BlockBits      u8        12 VarPartSize    u8
//     5 OffsetBits     u8        13 VarFieldsNum   u16 n, n x u16 field numbers
//     6 IDBlockSize    u32       14 FreeBlock      u16
//     7 StartIDBlocks  u16       15 FreeOffset     u32       19 DefnFile   text
//   text = u16 byte count, then the bytes (no terminator)
//
// The writer puts out tags 0-19 once each in ascending order. The reader
// takes them in any order, skips a tag number above 19 (it has no value) and
// stops at the end of the bytes; a value cut short is an error.

#include "foundation/blockstore/definition.h"

#include <charconv>
#include <new>

#include "tebin/core/coding.h"

namespace tebin {
namespace {

void PutText(std::string* dst, const std::string& text) {
  // A text longer than 65535 bytes cannot be stored; cut it rather than let
  // the count wrap.
  const size_t n = text.size() > 0xFFFF ? 0xFFFF : text.size();
  PutFixed16(dst, static_cast<uint16_t>(n));
  dst->append(text.data(), n);
}

void PutList(std::string* dst, const std::vector<uint16_t>& list) {
  const size_t n = list.size() > 0xFFFF ? 0xFFFF : list.size();
  PutFixed16(dst, static_cast<uint16_t>(n));
  for (size_t i = 0; i < n; ++i) PutFixed16(dst, list[i]);
}

bool ReadText(ByteReader* in, std::string* text) {
  uint16_t n = 0;
  return in->ReadU16(&n) && in->ReadBytes(n, text);
}

// Returns 0, 1 or 2.
int ReadList(ByteReader* in, std::vector<uint16_t>* list) {
  uint16_t n = 0;
  if (!in->ReadU16(&n)) return 2;
  // The count is checked against the bytes left before anything is made.
  if (in->remaining() < 2u * n) return 2;
  std::vector<uint16_t> values;
  try {
    values.resize(n);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  for (uint16_t i = 0; i < n; ++i) in->ReadU16(&values[i]);
  *list = std::move(values);
  return 0;
}

}  // namespace

std::string EncodeDefinition(const BlockStoreDefinition& d) {
  std::string out;
  for (uint16_t tag = 0; tag < kTagCount; ++tag) {
    PutFixed16(&out, tag);
    switch (tag) {
      case kTagBlockSize: PutFixed32(&out, d.BlockSize); break;
      case kTagStartBlocks: PutFixed16(&out, d.StartBlocks); break;
      case kTagMaxBlocks: PutFixed16(&out, d.MaxBlocks); break;
      case kTagBlocksNum: PutFixed16(&out, d.BlocksNum); break;
      case kTagBlockBits: PutFixed8(&out, d.BlockBits); break;
      case kTagOffsetBits: PutFixed8(&out, d.OffsetBits); break;
      case kTagIDBlockSize: PutFixed32(&out, d.IDBlockSize); break;
      case kTagStartIDBlocks: PutFixed16(&out, d.StartIDBlocks); break;
      case kTagMaxIDBlocks: PutFixed16(&out, d.MaxIDBlocks); break;
      case kTagIDBlocksNum: PutFixed16(&out, d.IDBlocksNum); break;
      case kTagFixPartSize: PutFixed16(&out, d.FixPartSize); break;
      case kTagFixFieldsNum: PutList(&out, d.FixFields); break;
      case kTagVarPartSize: PutFixed8(&out, d.VarPartSize); break;
      case kTagVarFieldsNum: PutList(&out, d.VarFields); break;
      case kTagFreeBlock: PutFixed16(&out, d.FreeBlock); break;
      case kTagFreeOffset: PutFixed32(&out, d.FreeOffset); break;
      case kTagFileMask: PutText(&out, d.FileMask); break;
      case kTagExtension: PutText(&out, d.Extension); break;
      case kTagIDExt: PutText(&out, d.IDExt); break;
      case kTagDefnFile: PutText(&out, d.DefnFile); break;
    }
  }
  return out;
}

int DecodeDefinition(std::string_view bytes, BlockStoreDefinition* d) {
  ByteReader in(bytes);
  while (in.remaining() > 0) {
    uint16_t tag = 0;
    if (!in.ReadU16(&tag)) return 2;
    bool ok = true;
    switch (tag) {
      case kTagBlockSize: ok = in.ReadU32(&d->BlockSize); break;
      case kTagStartBlocks: ok = in.ReadU16(&d->StartBlocks); break;
      case kTagMaxBlocks: ok = in.ReadU16(&d->MaxBlocks); break;
      case kTagBlocksNum: ok = in.ReadU16(&d->BlocksNum); break;
      case kTagBlockBits: ok = in.ReadU8(&d->BlockBits); break;
      case kTagOffsetBits: ok = in.ReadU8(&d->OffsetBits); break;
      case kTagIDBlockSize: ok = in.ReadU32(&d->IDBlockSize); break;
      case kTagStartIDBlocks: ok = in.ReadU16(&d->StartIDBlocks); break;
      case kTagMaxIDBlocks: ok = in.ReadU16(&d->MaxIDBlocks); break;
      case kTagIDBlocksNum: ok = in.ReadU16(&d->IDBlocksNum); break;
      case kTagFixPartSize: ok = in.ReadU16(&d->FixPartSize); break;
      case kTagFixFieldsNum:
      case kTagVarFieldsNum: {
        const int rc = ReadList(&in, tag == kTagFixFieldsNum ? &d->FixFields : &d->VarFields);
        if (rc != 0) return rc;
        break;
      }
      case kTagVarPartSize: ok = in.ReadU8(&d->VarPartSize); break;
      case kTagFreeBlock: ok = in.ReadU16(&d->FreeBlock); break;
      case kTagFreeOffset: ok = in.ReadU32(&d->FreeOffset); break;
      case kTagFileMask: ok = ReadText(&in, &d->FileMask); break;
      case kTagExtension: ok = ReadText(&in, &d->Extension); break;
      case kTagIDExt: ok = ReadText(&in, &d->IDExt); break;
      case kTagDefnFile: ok = ReadText(&in, &d->DefnFile); break;
      default: break;  // a tag above 19 carries no value
    }
    if (!ok) return 2;
  }
  return 0;
}

bool FileNameMask::Parse(std::string_view format) {
  *this = FileNameMask();
  std::string prefix, suffix;
  bool seen = false;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '/' || c == '\\' || c == '\0') return false;
    std::string& out = seen ? suffix : prefix;
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    if (seen) return false;  // a second conversion
    size_t j = i + 1;
    if (j < format.size() && (format[j] == '0' || format[j] == '-')) {
      zero_pad_ = format[j] == '0';
      left_align_ = format[j] == '-';
      ++j;
    }
    int width = 0;
    int digits = 0;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
      if (++digits > 2) return false;
      width = width * 10 + (format[j] - '0');
      ++j;
    }
    if (j + 1 >= format.size() || format[j] != 'h') return false;
    const char conv = format[j + 1];
    if (conv != 'u' && conv != 'x' && conv != 'X' && conv != 'o') return false;
    conversion_ = conv;
    width_ = width;
    seen = true;
    i = j + 1;
  }
  if (!seen) return false;
  prefix_ = std::move(prefix);
  suffix_ = std::move(suffix);
  ok_ = true;
  return true;
}

std::string FileNameMask::Format(uint16_t n) const {
  std::string out;
  AppendTo(&out, n);
  return out;
}

void FileNameMask::AppendTo(std::string* out, uint16_t n) const {
  char digits[8];
  const int base = conversion_ == 'u' ? 10 : (conversion_ == 'o' ? 8 : 16);
  auto res = std::to_chars(digits, digits + sizeof(digits), static_cast<unsigned>(n), base);
  const size_t len = static_cast<size_t>(res.ptr - digits);
  if (conversion_ == 'X')
    for (char* c = digits; c != res.ptr; ++c) *c = static_cast<char>(*c >= 'a' && *c <= 'f' ? *c - 'a' + 'A' : *c);
  *out += prefix_;
  const size_t pad = len < static_cast<size_t>(width_) ? width_ - len : 0;
  if (left_align_) {
    out->append(digits, len);
    out->append(pad, ' ');
  } else {
    out->append(pad, zero_pad_ ? '0' : ' ');
    out->append(digits, len);
  }
  *out += suffix_;
}

std::string MakeFileMask(std::string_view prefix) {
  // Eight characters before the dot: the prefix, then the number padded.
  const int pad = prefix.size() < 8 ? static_cast<int>(8 - prefix.size()) : 1;
  std::string mask;
  for (char c : prefix) {
    mask.push_back(c);
    if (c == '%') mask.push_back('%');
  }
  mask += "%0" + std::to_string(pad) + "hu.";
  return mask;
}

}  // namespace tebin
