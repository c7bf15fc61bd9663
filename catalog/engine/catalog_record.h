// The catalog data of a map set's catalog folder: the 190-byte catalog
// record of "catalogs.dat", the label field codes, the set's result codes
// and the picture list "bmplist.dat". catalog_record.cc draws both layouts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/geo/geo_point.h"

namespace tebin {

// Result codes of the catalog set.
enum CatalogResult : int {
  kCatalogOk = 0,
  kCatalogNotOpened = 3,
  kCatalogReadError = 5,   // a file cannot be opened or read (or is damaged)
  kCatalogWriteError = 6,  // a file cannot be created or written, a table not saved
  kCatalogDiskFull = 7,
  kCatalogNoMemory = 8,    // also: the catalog limit is reached
};

// Texts drawn beside an element (the catalog's LabelField).
enum LabelFieldCode : uint16_t {
  kLabelNone = 0,
  kLabelName = 2,
  kLabelStreet = 5,
  kLabelZoneName = 6,
  kLabelCategory = 7,
  kLabelHouseNumber = 8,
  kLabelPostCode = 9,
  kLabelPhonePrefix = 10,
  kLabelPhone = 11,
  kLabelFax = 12,
  kLabelContact = 13,
  kLabelParam3 = 14,
  kLabelParam4 = 15,
  kLabelParam1 = 16,
  kLabelParam2 = 17,
  kLabelPrice = 18,
  kLabelFirstOpenHour = 19,
  kLabelFirstOpenMinute = 20,
  kLabelFirstCloseHour = 21,
  kLabelFirstCloseMinute = 22,
  kLabelSecondOpenHour = 23,
  kLabelSecondOpenMinute = 24,
  kLabelSecondCloseHour = 25,
  kLabelSecondCloseMinute = 26,
  kLabelDescription = 29,
};

// One catalog. Texts are cp1252; on encoding each is cut to its field less
// the terminator, and the unused bytes are zeros.
struct CatalogRecord {
  static constexpr size_t kNameBytes = 62;
  static constexpr size_t kParamNameBytes = 22;
  // 2 + 2 + 62 + 4 + 4 * 22 + 4 + 4 + 2 + 2 + 2 + 16 + 2
  static constexpr size_t kEncodedSize = 2 + 2 + kNameBytes + 4 + 4 * kParamNameBytes + 4 + 4 + 2 + 2 + 2 + 16 + 2;
  static_assert(kEncodedSize == 190);
  static constexpr uint16_t kDrawIconFlag = 0x0001;

  uint16_t Id = 0;      // record index + 1; 0 marks a free record
  uint16_t Parent = 0;  // 0 for a top-level catalog
  std::string Name;
  uint32_t Icon = 0;    // picture number, 0 none
  std::array<std::string, 4> ParamName;
  uint32_t MaxElementId = 0;
  uint32_t FreeElementIds = 0;
  uint16_t LabelField = 0;
  uint16_t LabelWidth = 0;
  uint16_t LabelHeight = 0;
  GeoRect Box;  // default: empty
  uint16_t Flags = 0;

  void EncodeTo(std::string* dst) const;
  // Decodes exactly kEncodedSize bytes. False when fewer are given.
  bool DecodeFrom(const char* p, size_t n);

  bool operator==(const CatalogRecord&) const = default;
};

// "catalogs.dat": the version pair, the free-slot count and the records.
std::string EncodeCatalogFile(uint16_t free_slots, const std::vector<CatalogRecord>& records);
// kCatalogOk, or kCatalogReadError for a short, damaged or inconsistent file
// (a count beyond the bytes, a record whose id is neither 0 nor its index +
// 1, more than 65535 records); *records is then empty. The free-slot count
// is recomputed from the records.
int DecodeCatalogFile(std::string_view bytes, uint16_t* free_slots, std::vector<CatalogRecord>* records);

// "bmplist.dat": an archived array of picture file names.
std::string EncodePictureList(const std::vector<std::string>& names);
// kCatalogOk or kCatalogReadError (*names emptied).
int DecodePictureList(std::string_view bytes, std::vector<std::string>* names);

}  // namespace tebin
