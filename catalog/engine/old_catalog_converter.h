// Conversion of catalogs of the previous format into the catalog set. The
// old folder holds "catalog.dat" (the catalog list), "bmplist.dat" (the
// picture list) and one element file per catalog; old_catalog_converter.cc
// draws their layouts. A run only adds: a catalog whose name the set
// already holds is skipped, and nothing added is taken back when a later
// step fails. Nothing is saved: the set's next save writes what was added.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/engine/catalog_record.h"
#include "catalog/engine/catalog_table.h"

namespace tebin {

class CCatalogSet;
class CNetDB;
class Env;

// The two choices a run asks of the user (file dialogs in the program).
class ConverterPrompts {
 public:
  virtual ~ConverterPrompts() = default;
  // An existing file of the old catalog folder ("catalog.dat" proposed).
  // False when cancelled.
  virtual bool ChooseOldCatalogFile(std::string* path) = 0;
  // A path in the old picture folder (its folder is taken). False when
  // cancelled.
  virtual bool ChooseOldPictureFolder(std::string* path) = 0;
};

struct OldCatalogRecord {
  static constexpr size_t kSize = 128;
  uint16_t in_use = 0;
  uint16_t parent = 0;  // 1-based record number in the file, 0 none
  std::string name;
  std::string element_file;  // base name, ".dat" added
  uint16_t icon = 0;         // old picture number, 0 none
  std::array<std::string, 4> params;
  uint16_t label_field = 0;
  uint16_t label_width = 0;
  uint16_t label_height = 0;

  bool Decode(const char* p);
};

struct OldElementRecord {
  static constexpr size_t kSize = 512;
  uint16_t in_use = 0;
  std::string name;
  int32_t lon = 0;
  int32_t lat = 0;
  uint16_t house_number = 0;
  std::string phone;
  std::string fax;
  std::string contact;
  int32_t param3 = 0;
  int32_t param4 = 0;
  uint32_t price = 0;
  std::array<uint8_t, 8> hours{};
  std::string param1;
  std::string param2;
  uint16_t icon = 0;
  uint16_t picture = 0;
  uint32_t post_code = 0;
  std::array<uint16_t, 10> small_icons{};
  std::string description;
  std::string locality;
  std::string street;
  uint8_t category = 0;
  std::string town;

  bool Decode(const char* p);
};

class CCatalogConverter {
 public:
  // All three must outlive the converter; `db` may be null (no network: an
  // element naming a town cannot be converted). `image_folder` ends with '/'.
  CCatalogConverter(CCatalogSet& set, std::string image_folder, CNetDB* db, Env* env = nullptr);

  // The whole run, with its messages.
  void Run(ConverterPrompts& prompts);
  // The run after the two choices (folders end with '/'); the count of
  // imported catalogs.
  uint16_t ConvertFolder(const std::string& old_catalog_folder, const std::string& old_picture_folder);

  bool CheckFolder(const std::string& folder);
  bool ReadOldCatalogs(const std::string& folder);
  bool ReadOldPictureList(const std::string& folder);
  bool ConvertCatalog(size_t index);
  bool BuildCatalogRecord(const OldCatalogRecord& old, CatalogRecord* record);
  bool ReadOldElements(const std::string& folder, size_t index);
  bool ConvertElement(const OldElementRecord& old, CatalogElement* element);
  bool ImportPicture(std::string* path);
  std::string ResolveOldPicturePath(const std::string& name) const;

  const std::vector<OldCatalogRecord>& old_catalogs() const { return old_catalogs_; }
  const std::vector<std::string>& old_pictures() const { return old_pictures_; }

 private:
  // Imports old picture n and registers it; *number gets its new number
  // (0 for 0 or a number beyond the old list). False on failure.
  bool ImportNumbered(uint16_t n, uint32_t* number);

  CCatalogSet& set_;
  std::string image_folder_;
  CNetDB* db_;
  Env* env_;
  std::string old_folder_;
  std::string picture_folder_;
  std::vector<OldCatalogRecord> old_catalogs_;
  std::vector<OldElementRecord> old_elements_;
  std::vector<std::string> old_pictures_;
};

}  // namespace tebin
