// catalogs.dat (little-endian):
//
//   offset  width  field
//   0       1      version major, 3 (read and ignored)
//   1       1      version minor, 0 (read and ignored)
//   2       2      free-slot count (records whose Id is 0)
//   4       2|6    record count: u16 below 0xFFFF, else 0xFFFF then u32
//   ...     190 x count records:
//
//   CatalogRecord (190 bytes)
//   0    u16         Id
//   2    u16         Parent
//   4    char[62]    Name, zero-terminated, rest zeros
//   66   u32         Icon
//   70   4 x char[22] ParamName, each zero-terminated, rest zeros
//   158  u32         MaxElementId
//   162  u32         FreeElementIds
//   166  u16         LabelField
//   168  u16         LabelWidth
//   170  u16         LabelHeight
//   172  4 x i32     Box: west, north, east, south
//   188  u16         Flags
//
// bmplist.dat: the count as above, then each name as its length (u8 below
// 255; 0xFF then u16 below 0xFFFE; else 0xFF, 0xFFFF, u32) and its bytes,
// no terminator.
#include "catalog/engine/catalog_record.h"

#include <new>

#include "tebin/core/archive.h"
#include "tebin/core/coding.h"

namespace tebin {

namespace {

// The text cut to leave room for its terminator.
std::string_view Fit(std::string_view text, size_t width) {
  const size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  return text.substr(0, width - 1);
}

}  // namespace

void CatalogRecord::EncodeTo(std::string* dst) const {
  PutFixed16(dst, Id);
  PutFixed16(dst, Parent);
  PutFixedText(dst, Fit(Name, kNameBytes), kNameBytes);
  PutFixed32(dst, Icon);
  for (const std::string& p : ParamName) PutFixedText(dst, Fit(p, kParamNameBytes), kParamNameBytes);
  PutFixed32(dst, MaxElementId);
  PutFixed32(dst, FreeElementIds);
  PutFixed16(dst, LabelField);
  PutFixed16(dst, LabelWidth);
  PutFixed16(dst, LabelHeight);
  PutInt32(dst, Box.west);
  PutInt32(dst, Box.north);
  PutInt32(dst, Box.east);
  PutInt32(dst, Box.south);
  PutFixed16(dst, Flags);
}

bool CatalogRecord::DecodeFrom(const char* p, size_t n) {
  if (n < kEncodedSize) return false;
  ByteReader in(p, kEncodedSize);
  CatalogRecord r;
  in.ReadU16(&r.Id);
  in.ReadU16(&r.Parent);
  in.ReadFixedText(kNameBytes, &r.Name);
  in.ReadU32(&r.Icon);
  for (std::string& s : r.ParamName) in.ReadFixedText(kParamNameBytes, &s);
  in.ReadU32(&r.MaxElementId);
  in.ReadU32(&r.FreeElementIds);
  in.ReadU16(&r.LabelField);
  in.ReadU16(&r.LabelWidth);
  in.ReadU16(&r.LabelHeight);
  in.ReadI32(&r.Box.west);
  in.ReadI32(&r.Box.north);
  in.ReadI32(&r.Box.east);
  in.ReadI32(&r.Box.south);
  in.ReadU16(&r.Flags);
  if (!in.ok()) return false;
  // A name filling its whole field has no terminator: keep it writable as read.
  r.Name = std::string(Fit(r.Name, kNameBytes));
  for (std::string& s : r.ParamName) s = std::string(Fit(s, kParamNameBytes));
  *this = std::move(r);
  return true;
}

std::string EncodeCatalogFile(uint16_t free_slots, const std::vector<CatalogRecord>& records) {
  ArchiveWriter w;
  w.WriteU8(3);
  w.WriteU8(0);
  w.WriteU16(free_slots);
  w.WriteCount(static_cast<uint32_t>(records.size()));
  std::string out = w.Release();
  out.reserve(out.size() + records.size() * CatalogRecord::kEncodedSize);
  for (const CatalogRecord& r : records) r.EncodeTo(&out);
  return out;
}

int DecodeCatalogFile(std::string_view bytes, uint16_t* free_slots, std::vector<CatalogRecord>* records) {
  records->clear();
  *free_slots = 0;
  ArchiveReader in(bytes);
  uint8_t major = 0, minor = 0;
  uint16_t stored_free = 0;
  uint32_t count = 0;
  in.ReadU8(&major);
  in.ReadU8(&minor);
  in.ReadU16(&stored_free);
  if (!in.ok() || !in.ReadCount(&count, 0xFFFF)) return kCatalogReadError;
  // Every record must be there before anything is allocated for them.
  if (static_cast<uint64_t>(count) * CatalogRecord::kEncodedSize > in.remaining()) return kCatalogReadError;
  std::vector<CatalogRecord> list;
  uint16_t free_count = 0;
  try {
    list.resize(count);
  } catch (const std::bad_alloc&) {
    return kCatalogNoMemory;
  }
  const char* p = in.bytes().position();
  for (uint32_t i = 0; i < count; ++i) {
    CatalogRecord& r = list[i];
    if (!r.DecodeFrom(p + static_cast<size_t>(i) * CatalogRecord::kEncodedSize, CatalogRecord::kEncodedSize))
      return kCatalogReadError;
    if (r.Id == 0) {
      ++free_count;
    } else if (r.Id != i + 1) {
      return kCatalogReadError;
    }
  }
  *records = std::move(list);
  *free_slots = free_count;
  return kCatalogOk;
}

std::string EncodePictureList(const std::vector<std::string>& names) {
  ArchiveWriter w;
  w.WriteCount(static_cast<uint32_t>(names.size()));
  for (const std::string& n : names) w.WriteString(n);
  return w.Release();
}

int DecodePictureList(std::string_view bytes, std::vector<std::string>* names) {
  names->clear();
  ArchiveReader in(bytes);
  uint32_t count = 0;
  // Each name takes at least its one length byte.
  if (!in.ReadCount(&count) || count > in.remaining()) return kCatalogReadError;
  std::vector<std::string> list;
  try {
    list.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      std::string s;
      if (!in.ReadString(&s)) return kCatalogReadError;
      list.push_back(std::move(s));
    }
  } catch (const std::bad_alloc&) {
    return kCatalogNoMemory;
  }
  *names = std::move(list);
  return kCatalogOk;
}

}  // namespace tebin
