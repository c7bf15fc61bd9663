// CCatalogSet: the points-of-interest catalogs of one map set, kept in its
// catalog folder: the catalog records ("catalogs.dat"), the picture list
// ("bmplist.dat"), one element table per catalog (at most five open at a
// time, in the table slots) and one description file per element that has
// one. It hands out catalog and element ids, keeps each catalog's bounding
// box and saves changed tables in two phases through the temporary folder.
//
// Results are CatalogResult codes (catalog_record.h). Catalog ids are
// 16-bit and equal the record index + 1; element ids are 32-bit, handed out
// from 1 and reused after deletion.
//
// Lifecycle: Open -> read and change -> Save any number of times ->
// CloseTables. The destructor releases everything without saving.
// One thread; the tables hand out views as the record store does.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/engine/catalog_record.h"
#include "catalog/engine/catalog_table.h"

namespace tebin {

class Env;

inline constexpr int CATALOG_SLOTS = 5;

// The two budgets of [DB_SETTINGS] "Catalogs Memory" ("%lu,%lu"). False
// (budgets unchanged) unless the text holds two numbers of at most 32 bits.
bool ParseCatalogMemorySetting(std::string_view text, uint32_t* budget1, uint32_t* budget2);

class CCatalogSet {
 public:
  static constexpr uint32_t kPictureKeepLimit = 500;
  static constexpr uint32_t kDefaultBudget = 50000;
  static constexpr size_t kMaxDescriptionBytes = 0xFFFF;

  // `env` (not owned, must outlive the set) defaults to Env::Default().
  explicit CCatalogSet(Env* env = nullptr);
  virtual ~CCatalogSet();
  CCatalogSet(const CCatalogSet&) = delete;
  CCatalogSet& operator=(const CCatalogSet&) = delete;

  // Folders end with '/'. Rolls back a set save that a crash cut short
  // (5 when that fails), then reads catalogs.dat when it exists (5 when it
  // cannot be read or is damaged, 8 for memory; the set stays not opened),
  // notes whether bmplist.dat exists. 0 also for a folder without catalogs.
  int Open(const std::string& catalog_folder, const std::string& temp_folder, const std::string& backup_folder);
  // Saves the picture list when dirty, every dirty open table and
  // catalogs.dat as one set: all are staged in the temporary folder, then
  // moved in together under the marker "catalogs.dat.cmt" (the previous
  // versions go to the backup folder). After a failure the folder holds the
  // whole previous set, and the changes stay in memory for another try.
  // 3 when not opened.
  int Save();
  // Closes every table without saving and empties the set.
  void CloseTables();

  // Id of the first live catalog named exactly `name`, 0 when none.
  uint16_t FindCatalogByName(const std::string& name) const;
  // Adds a catalog: registers the icon file name (when not empty) in
  // record->Icon, gives the record its id and stores it. 8 at 65535 live
  // catalogs, 5 when the parent is neither 0 nor a live catalog.
  int AddCatalog(CatalogRecord* record, const std::string& icon_file);
  // Rewrites the live catalog record->Id (5 when it names none, or when its
  // parent is not live or would make the catalog its own ancestor).
  int UpdateCatalog(CatalogRecord* record, const std::string& icon_file);
  // Frees the record (its table is closed without saving; its files stay);
  // its sub-catalogs move up to its parent. A free or unknown id changes
  // nothing.
  int DeleteCatalog(uint16_t id);

  // Picture n (1-based), "" when none, out of range or not a bare file name.
  std::string GetPictureName(uint32_t n);
  // The 1-based number of a picture name, appending it when missing. The
  // name must be a bare file name (6 otherwise).
  int AddPictureName(const std::string& name, uint32_t* number = nullptr);
  int LoadPictureList();
  int SavePictureList();

  // The open table of a live catalog, opening it in a slot when needed.
  int OpenTable(uint16_t id, CCatalogTable** table);
  int AddElement(uint16_t id, CatalogElement* element);
  // The element must exist (5 otherwise).
  int ModifyElement(uint16_t id, const CatalogElement& element);
  // An element that does not exist changes nothing.
  int DeleteElement(uint16_t id, uint32_t element_id);
  int MoveElement(uint16_t id, uint32_t element_id, int32_t lon, int32_t lat);
  int ReadDescription(uint16_t id, uint32_t element_id, std::string* text);
  // Replaces the description file (through a temporary file). 6 for a text
  // of more than 65535 bytes.
  int WriteDescription(uint16_t id, uint32_t element_id, const std::string& text);
  // "%05hu%lu.des": catalog 3, element 41 -> "0000341.des".
  static std::string DescriptionFileName(uint16_t id, uint32_t element_id);
  // "%05hu" of id - 1.
  static std::string TablePrefix(uint16_t id);

  // Whether catalog `id` may take `parent`: 0, or a live catalog that is
  // neither `id` nor below it.
  bool ParentAllowed(uint16_t id, uint16_t parent) const;
  // Whether `ancestor` is above catalog `c` (a catalog is not its own
  // sub-catalog). The walk is bounded, so a damaged chain that loops ends.
  bool IsSubCatalogOf(uint16_t c, uint16_t ancestor) const;

  // ---- State -----------------------------------------------------------------
  bool opened() const { return opened_; }
  // Every record, free ones included; catalog c is entry c - 1.
  const std::vector<CatalogRecord>& records() const { return records_; }
  // The live catalog's record, nullptr when id names none.
  const CatalogRecord* Record(uint16_t id) const;
  bool IsLive(uint16_t id) const { return Record(id) != nullptr; }
  uint16_t free_slots() const { return free_slots_; }
  uint16_t slot_id(int slot) const { return slot_ids_[slot]; }
  bool slot_dirty(int slot) const { return slot_dirty_[slot]; }
  int next_slot() const { return next_slot_; }
  // Names held in memory (0 after a long list was released).
  size_t loaded_picture_count() const { return pictures_.size(); }
  bool picture_list_dirty() const { return picture_dirty_; }
  // True while elements or pictures are changed and not yet saved.
  bool has_unsaved_changes() const;
  const std::string& catalog_folder() const { return folder_; }
  // "catalogs.dat" of the catalog folder, as the set reads it.
  std::string list_path() const;

  // Cache budgets of every table (bytes), from [DB_SETTINGS] Catalogs Memory.
  void SetMemoryBudgets(uint32_t budget1, uint32_t budget2) {
    budget1_ = budget1;
    budget2_ = budget2;
  }
  // Where Save records the time of the last table change (default: the
  // application profile).
  void SetProfilePath(std::string path) { profile_path_ = std::move(path); }

 private:
  CatalogRecord* MutableRecord(uint16_t id);
  std::string FilePath(const std::string& name) const;
  int SlotOf(uint16_t id) const;
  void MarkDirty(uint16_t id);
  void RemoveDescriptionScratch();
  int SaveSlot(int slot);
  // Stages the dirty tables, the picture list and catalogs.dat in the
  // temporary folder; *names gets the file names, *slots the tables staged.
  int StageSet(std::vector<std::string>* names, std::vector<int>* slots);
  // After a commit the staged blocks are in the main folder: the table
  // opens again from there.
  void ReopenSlot(int slot);
  int StageFile(const char* name, const std::string& bytes, std::vector<std::string>* names);
  void RecordSaveTime();

  Env* env_;
  std::vector<CatalogRecord> records_;
  std::vector<std::string> pictures_;
  std::array<std::unique_ptr<CCatalogTable>, CATALOG_SLOTS> tables_;
  std::array<uint16_t, CATALOG_SLOTS> slot_ids_{};
  std::array<bool, CATALOG_SLOTS> slot_dirty_{};
  std::string folder_, temp_, backup_;
  uint16_t free_slots_ = 0;
  uint32_t budget1_ = kDefaultBudget;
  uint32_t budget2_ = kDefaultBudget;
  bool opened_ = false;
  bool picture_file_exists_ = false;
  bool picture_dirty_ = false;
  int next_slot_ = 0;
  std::string profile_path_;
};

}  // namespace tebin
