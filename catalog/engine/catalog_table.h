// CCatalogTable: the elements of one catalog, a block-store table of 22
// fields; CatalogElement: one element decoded from it.
//
// Field  width  content
//   0     81    name, zero-terminated
//   1      8    longitude, latitude (i32 each)
//   2     61    street: "name,road type abbreviation"
//   3     61    zone name: "name,zone above" usually
//   4      1    zone level (0 none, 1 locality ... 6 nation)
//   5      1    category
//   6      2    house number
//   7      8    postal code
//   8      2    telephone prefix
//   9     12    telephone
//  10     12    fax
//  11     51    contact
//  12      8    parameter 3 (double)
//  13      8    parameter 4 (double)
//  14     51    parameter 1
//  15     51    parameter 2
//  16      4    price
//  17      8    hours: open h, m, close h, m; second open h, m, close h, m
//  18      4    own icon (picture number)
//  19      4    picture (picture number)
//  20     40    ten further icons (picture numbers)
//  21      4    description flag
// A table the program creates declares all 22 fixed (482-byte records); one
// opened from an existing definition may declare some optional.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/blockstore/block_store.h"

namespace tebin {

class Env;

inline constexpr uint16_t kCatalogFieldCount = 22;
inline constexpr int32_t kNoCoordinate = INT32_MIN;  // 0x80000000

enum CatalogField : uint16_t {
  kElemName = 0,
  kElemPosition = 1,
  kElemStreet = 2,
  kElemZoneName = 3,
  kElemZoneKind = 4,
  kElemCategory = 5,
  kElemHouseNumber = 6,
  kElemPostCode = 7,
  kElemPhonePrefix = 8,
  kElemPhone = 9,
  kElemFax = 10,
  kElemContact = 11,
  kElemParam3 = 12,
  kElemParam4 = 13,
  kElemParam1 = 14,
  kElemParam2 = 15,
  kElemPrice = 16,
  kElemHours = 17,
  kElemIcon = 18,
  kElemPicture = 19,
  kElemSmallIcons = 20,
  kElemHasDescription = 21,
};

// Declared width of each field; the sum is 482.
extern const std::array<uint16_t, kCatalogFieldCount> kCatalogFieldWidths;
inline constexpr uint16_t kCatalogRecordSize = 482;

// One element. Texts are cp1252; the writer cuts each to its field less the
// terminator (name 80, street and zone name 60, contact and parameters 1-2
// 50, postal code 7, telephone and fax 11).
struct CatalogElement {
  uint32_t Id = 0;
  std::string Name;
  int32_t Lon = kNoCoordinate;
  int32_t Lat = kNoCoordinate;
  std::string Street;
  std::string ZoneName;
  uint8_t ZoneKind = 0;
  uint8_t Category = 0;
  uint16_t HouseNumber = 0;
  std::string PostCode;
  uint16_t PhonePrefix = 0;
  std::string Phone;
  std::string Fax;
  std::string Contact;
  double Param3 = 0;
  double Param4 = 0;
  std::string Param1;
  std::string Param2;
  uint32_t Price = 0;
  std::array<uint8_t, 8> Hours{};
  uint32_t Icon = 0;
  uint32_t Picture = 0;
  std::array<uint32_t, 10> SmallIcons{};
  uint32_t HasDescription = 0;

  // The reader's cleared state: id 0, empty texts, every number and both
  // coordinates 0.
  void Clear();
  bool operator==(const CatalogElement&) const = default;
};

class CCatalogTable : public CBlockStore {
 public:
  // `env` (not owned) must outlive the table; nullptr is Env::Default().
  explicit CCatalogTable(Env* env = nullptr);
  ~CCatalogTable() override;

  // Sets up a new table (no file is written until it is saved). The block
  // files are named prefix + three-digit number + ".cat"/".cai", the
  // definition prefix + "def.cat". Returns the store's code.
  int Create(const std::string& main_folder, const std::string& temp_folder, const std::string& backup_folder,
             const std::string& prefix, const std::vector<uint16_t>& fixed_fields,
             const std::vector<uint16_t>& optional_fields, uint32_t budget1, uint32_t budget2);
  // The definition header Create would use (for tests and tools).
  static BlockStoreDefinition NewDefinition(const std::string& prefix, const std::vector<uint16_t>& fixed_fields,
                                            const std::vector<uint16_t>& optional_fields, uint32_t budget1,
                                            uint32_t budget2);
  // Opens through prefix + "def.cat" in the main folder. The store's code.
  int Open(const std::string& main_folder, const std::string& temp_folder, const std::string& backup_folder,
           const std::string& prefix, uint32_t budget1, uint32_t budget2);

  // Fills the element (the table's own when null) from record id (cleared
  // first; only the id is set when the record is absent). False when the
  // record is absent or cannot be read.
  bool ReadElement(uint32_t id, CatalogElement* element = nullptr);
  // Stores the element as record id. 0 or the store's code.
  int WriteElement(uint32_t id, const CatalogElement& element);
  // Stores the table's own element as record id.
  int WriteElement(uint32_t id) { return WriteElement(id, own_); }
  // The table's own element, for callers that pass none.
  CatalogElement& own_element() { return own_; }

  std::string GetName(uint32_t id);
  // kNoCoordinate when the record has no position; 0 when the table has no
  // position field.
  int32_t GetLongitude(uint32_t id);
  int32_t GetLatitude(uint32_t id);
  std::string GetStreet(uint32_t id);
  std::string GetZoneName(uint32_t id);
  uint16_t GetHouseNumber(uint32_t id);
  uint32_t GetHasDescription(uint32_t id);
  // Sets field 21; an optional field set to 0 is removed. 0 or a code.
  int SetHasDescription(uint32_t id, uint32_t value);
  // The position setter of field 1. 0 or a code.
  int SetPosition(uint32_t id, int32_t lon, int32_t lat);

 private:
  // The field's bytes (copied), empty when undefined or absent.
  std::string FieldBytes(uint32_t id, uint16_t field);

  CatalogElement own_;
};

}  // namespace tebin
