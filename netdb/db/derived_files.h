// The two derived files of a network folder: "townstre.dat" (the streets of
// the standard zone) and "mega.ndx" (the combined zone index).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tebin {

// One entry of the combined zone index: the `MegaCode` (bits 0-3 kind,
// bits 4-23 id), the second word (bits 0-17: borough or street id) and a
// representative segment (bits 0-21). Readers mask to the bits used.
struct MegaEntry {
  uint32_t code = 0;
  uint32_t second = 0;
  uint32_t segment = 0;
  friend bool operator==(const MegaEntry&, const MegaEntry&) = default;
};
constexpr uint32_t kMegaCodeMask = 0x00FFFFFFu;
constexpr uint32_t kMegaSecondMask = 0x0003FFFFu;
constexpr uint32_t kMegaSegmentMask = 0x003FFFFFu;
constexpr size_t kMegaEntrySize = 12;  // 3 x u32

// Both files: a count (u16, or 0xFFFF then u32) and the elements. Decoding
// fails (false, output empty) when the count does not match the bytes.
std::string EncodeTownStreets(const std::vector<uint32_t>& ids);
bool DecodeTownStreets(std::string_view bytes, std::vector<uint32_t>* ids);
std::string EncodeMegaIndex(const std::vector<MegaEntry>& entries);
bool DecodeMegaIndex(std::string_view bytes, std::vector<MegaEntry>* entries);

}  // namespace tebin
