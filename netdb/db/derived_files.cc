// "townstre.dat" and "mega.ndx", little-endian:
//
//   count   u16 when below 0xFFFF; else u16 0xFFFF followed by u32 count
//   townstre.dat: count x u32 street ids, in list order
//   mega.ndx:     count x 12-byte entries:
//                   u32 MegaCode (bits 24-31 written 0, ignored when read)
//                   u32 second word (bits 18-31 written 0, ignored)
//                   u32 segment (bits 22-31 written 0, ignored)
//
// A count that does not match the bytes that follow makes the file unusable.
#include "netdb/db/derived_files.h"

#include "tebin/core/archive.h"

namespace tebin {

std::string EncodeTownStreets(const std::vector<uint32_t>& ids) {
  ArchiveWriter out;
  out.WriteCount(static_cast<uint32_t>(ids.size()));
  for (uint32_t id : ids) out.WriteU32(id);
  return out.Release();
}

bool DecodeTownStreets(std::string_view bytes, std::vector<uint32_t>* ids) {
  ids->clear();
  ArchiveReader in(bytes);
  uint32_t count = 0;
  if (!in.ReadCount(&count) || in.remaining() != static_cast<uint64_t>(count) * 4) return false;
  ids->resize(count);
  for (uint32_t& id : *ids) in.ReadU32(&id);
  return in.ok();
}

std::string EncodeMegaIndex(const std::vector<MegaEntry>& entries) {
  ArchiveWriter out;
  out.WriteCount(static_cast<uint32_t>(entries.size()));
  for (const MegaEntry& e : entries) {
    out.WriteU32(e.code & kMegaCodeMask);
    out.WriteU32(e.second & kMegaSecondMask);
    out.WriteU32(e.segment & kMegaSegmentMask);
  }
  return out.Release();
}

bool DecodeMegaIndex(std::string_view bytes, std::vector<MegaEntry>* entries) {
  entries->clear();
  ArchiveReader in(bytes);
  uint32_t count = 0;
  if (!in.ReadCount(&count) || in.remaining() != static_cast<uint64_t>(count) * kMegaEntrySize) return false;
  entries->resize(count);
  for (MegaEntry& e : *entries) {
    in.ReadU32(&e.code);
    in.ReadU32(&e.second);
    in.ReadU32(&e.segment);
    e.code &= kMegaCodeMask;
    e.second &= kMegaSecondMask;
    e.segment &= kMegaSegmentMask;
  }
  if (!in.ok()) {
    entries->clear();
    return false;
  }
  return true;
}

}  // namespace tebin
