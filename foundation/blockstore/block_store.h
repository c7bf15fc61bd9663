// CBlockStore: the record store under every table of the road network and of
// the catalogs. A table holds variable-length records addressed by a 32-bit
// id (ids from 1). Records live in numbered data block files; ID block files
// map each id to its place; a definition file describes the table. Two block
// caches, sized from memory budgets at open, keep blocks in memory; changed
// blocks reach disk only when evicted (into the temporary folder) or staged.
//
// Using a table:
//   class CStreetTable : public CBlockStore {
//    public:
//     CStreetTable() : CBlockStore(3) {
//       SetFieldSize(0, 4);  SetFieldName(0, "UpZone");
//       SetFieldSize(1, 16); SetFieldName(1, "Rect");
//       SetFieldSize(2, 255, /*length_prefixed=*/true); SetFieldName(2, "Name");
//       SetDisplayName("Strade");
//     }
//   };
//   CStreetTable t;
//   int rc = t.Open(main, tmp, bak, "def.str", 1 << 20, 4 << 20, 0);
//   if (t.Exists(id)) { RecordView r = t.GetRecord(id); RecordView f = t.GetField(r, 2); ... }
//   WriteSpan w = t.PrepareFieldWrite(id, 0, 4);  EncodeFixed32(w.data(), zone);
//   rc = t.SetField(id, 2, bytes);              // copy-in form of the same
//   rc = t.StageSave();  if (rc == 0) rc = t.CommitSave();
//
// Views: every RecordView/WriteSpan points into a cache buffer and is valid
// only until the next call on the same table that takes a record id or saves
// (GetRecord, GetOrCreateRecord, WriteRecord, PrepareFieldWrite, SetField,
// FirstField, Delete, AppendRecord, StageSave, CommitSave, Close...). Exists,
// GetField, NextField, RecordSize and the accessors never invalidate views.
// Debug builds assert on a stale view. ReadRecordCopy and ReadFieldCopy copy
// the bytes out for callers that hold them longer.
//
// Errors: operations return the store's codes (definition.h): 0 success,
// 1 out of memory, 2 cannot be read (missing or damaged file, read cancelled),
// 3 cannot be written. Calls that return a view return an empty view on
// failure and keep the code in last_error(). A block that cannot be read,
// or a changed one that cannot be written to make room in a cache, asks
// whether to try again as its owner's BlockFileFailures says (once per
// file). Retry tries again; otherwise a read fails the call, and a changed
// block stays cached while another makes the room.
//
// Saving is two-phase: StageSave writes a complete copy of the table into
// the temporary folder; CommitSave moves the main folder's version into the
// backup folder and the staged one into the main folder under a commit
// marker, so that after any single failure (or a crash) the table reopens as
// either the old or the new version: a failed commit is rolled back at once,
// and an interrupted one at the next Open.
//
// Block files are read through the process's pool of open read handles
// (block_file_handles.h), which the store clears of a file before it
// replaces, moves or removes it. While a table is open its block files
// change only through the store.
//
// One thread; a table is used by one caller at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/blockstore/block_cache.h"
#include "foundation/blockstore/block_file_handles.h"
#include "foundation/blockstore/block_view.h"
#include "foundation/blockstore/definition.h"
#include "foundation/blockstore/list_index.h"
#include "foundation/blockstore/file_failures.h"
#include "foundation/blockstore/record_layout.h"
#include "tebin/res/string_ids.h"

namespace tebin {

class Env;

// Progress of a save (status text is kept for the owner; the store calls
// begin/step/end, and only when begin is set).
using BlockStoreStatusFn = std::function<void(const std::string& text)>;
using BlockStoreBeginFn = std::function<void(int32_t range, const std::string& text)>;
using BlockStoreStepFn = std::function<void(int32_t position, const std::string& text)>;
using BlockStoreEndFn = std::function<void()>;

// String-table numbers of the save phases ("%s" is the display name).
constexpr uint32_t kIdsStagingTable = res::kStrStagingTable;     // "Archiviazione temporanea di %s"

// Ends a field walk.
constexpr uint16_t kNoField = 0xFFFF;
// An ID entry with no record.
constexpr uint32_t kNoRecord = 0xFFFFFFFF;

class CBlockStore : private BlockIO {
 public:
  // A table of `field_count` fields. `env` (not owned, must outlive the
  // table) defaults to Env::Default().
  explicit CBlockStore(uint16_t field_count, Env* env = nullptr);
  virtual ~CBlockStore();
  CBlockStore(const CBlockStore&) = delete;
  CBlockStore& operator=(const CBlockStore&) = delete;

  // ---- Declared by the derived table's constructor (before Open) ----------
  void SetFieldSize(uint16_t field, uint16_t size, bool length_prefixed = false);
  void SetFieldName(uint16_t field, std::string name);
  void SetDisplayName(std::string name) { display_name_ = std::move(name); }
  // Extensions of the data and ID block files written in bulk mode.
  void SetBulkExtensions(std::string data_ext, std::string id_ext);
  // Bytes of the per-key header of the list index.
  void SetListHeaderSize(uint16_t size) { list_header_size_ = size; }
  // At 2 or more, Open shows the header dump and the memory report.
  void SetTraceLevel(uint8_t level) { trace_level_ = level; }
  // What the tables of one owner share about unreadable block files (not
  // owned, must outlive the table); by default the table keeps its own.
  void SetFileFailures(BlockFileFailures* failures) { file_failures_ = failures ? failures : &own_file_failures_; }
  void SetProgressCallbacks(BlockStoreStatusFn status, BlockStoreBeginFn begin, BlockStoreStepFn step,
                            BlockStoreEndFn end);

  // ---- Definition file ----------------------------------------------------
  // Reads a definition file into `def` (tags not met keep their values).
  // 0, 1 (memory) or 2 (cannot be opened, read, or holds a value cut short).
  static int ReadDefinition(Env* env, const std::string& path, BlockStoreDefinition* def);
  // Writes the open table's definition as DefnFile + Extension into
  // `folder`, replacing any file of that name (through a temporary file, so
  // a failure leaves the old file whole). 0 or 3.
  int WriteDefinition(const std::string& folder);

  // ---- Open and close -----------------------------------------------------
  // Opens the table whose definition `defn_name` lies in `main_folder`.
  // Folders end with '/'. Caches are sized from the two budgets (bytes);
  // `list_keys` is 0 for a table without a list index. An interrupted
  // commit found in the main folder is rolled back first. Returns 0, 1 (no
  // memory) or 2 (definition missing, unreadable or damaged, bad FileMask,
  // or a commit that cannot be rolled back).
  int Open(const std::string& main_folder, const std::string& temp_folder, const std::string& backup_folder,
           const std::string& defn_name, uint64_t start_budget, uint64_t max_budget, uint32_t list_keys);
  // Sets a table up from a header the caller composes (a new table);
  // reads no file. 0, 1 (no memory) or 2 (a header that does not fit the
  // field descriptors or holds values out of range).
  int Setup(const std::string& main_folder, const std::string& temp_folder, const std::string& backup_folder,
            const BlockStoreDefinition& def, uint32_t list_keys);
  // Releases caches, directories, lists and the list index; writes nothing.
  // Field descriptors and names stay.
  void Close();
  bool is_open() const { return open_; }

  // ---- Records ------------------------------------------------------------
  // `id` when a record has it, else 0 (also for ids beyond the last ID
  // block, without loading anything). Loads ID blocks only.
  uint32_t Exists(uint32_t id);
  // The record's bytes (size() is its RecordSize), or empty when the id has
  // no record, its entry points outside the table, or a read failed.
  RecordView GetRecord(uint32_t id);
  // Record `id` reads, but what it holds contradicts the rest of its owner's
  // data: its block file holds other bytes than were written. Told as a
  // failed read of that file (one question, as for any read); the block's
  // cached copy is dropped unless changed, so that its next use reads the
  // file again.
  void ReportDamagedRecord(uint32_t id);
  // The record; when the id has none, space of `size` bytes is taken and set
  // up as an empty record and *created is set. The id may lie at most one
  // ID block beyond the last.
  RecordView GetOrCreateRecord(uint32_t id, uint32_t size, bool* created);
  // Prepares the id for a complete rewrite with a record of `size` bytes and
  // returns where the caller writes it: the first VarPartStart bytes hold
  // the empty-record template, the rest is zero. The caller writes the fixed
  // part, sets presence bits and writes the optional fields.
  WriteSpan WriteRecord(uint32_t id, uint32_t size);
  // The field inside a record view, or empty for an absent optional field or
  // a field not in the definition. size() is the stored size (declared, or
  // 2 + length for a length-prefixed field).
  RecordView GetField(RecordView record, uint16_t field) const;
  // Makes room for writing field `field` of record `id` (creating an empty
  // record when the id has none) and returns `new_size` bytes to fill (a
  // fixed field: its declared size). For an optional field a new size of 0
  // removes it and returns empty. Marks the block dirty.
  WriteSpan PrepareFieldWrite(uint32_t id, uint16_t field, uint32_t new_size);
  // Copy-in form: PrepareFieldWrite with value.size() and a copy. A fixed
  // field takes exactly its declared size; an empty value removes an
  // optional field. 0 or the code of the failure (2 for a bad size).
  int SetField(uint32_t id, uint16_t field, std::string_view value);
  // Field walk: FirstField locates the record and puts the first field's
  // number into *field (kNoField when there is none); it returns 0 or a
  // code. Each NextField returns the bytes of the field numbered *field and
  // replaces *field by the next number, kNoField after the last.
  //   uint16_t f; if (t.FirstField(id, &f) == 0)
  //     while (f != kNoField) { uint16_t n = f; RecordView v = t.NextField(&f); ... }
  int FirstField(uint32_t id, uint16_t* field);
  RecordView NextField(uint16_t* field);
  // Marks the id as having no record (its bytes stay, their space is not
  // reused). 0 or a code.
  int Delete(uint32_t id);
  // The size of a stored record, or 0 when its fields run past `limit`.
  uint32_t RecordSize(const char* record, uint32_t limit) const { return layout_.RecordSize(record, limit); }

  // Copy-out forms: false (with last_error()) when the record or field is
  // absent or cannot be read.
  bool ReadRecordCopy(uint32_t id, std::string* out);
  bool ReadFieldCopy(uint32_t id, uint16_t field, std::string* out);

  // How many ids the main folder's ID block files can place, counted up to
  // the first missing or short file: the bound for any id count a caller
  // reads from a file of its own. 0 when the table is not open.
  uint64_t IdsOnDisk() const;

  // Code of the last call that failed (0 after a successful open).
  int last_error() const { return last_error_; }
  // Grows with every call that may change a record or a list, and with
  // every open and close: a copy of table contents taken at one count holds
  // while the count stays.
  uint64_t change_count() const { return changes_; }

  // ---- Two-phase save -----------------------------------------------------
  // Writes every dirty block, copies every other block file and writes the
  // definition into the temporary folder. 0 or 3 (main and backup folders
  // untouched). Blocks written here are read from the temporary folder until
  // the commit.
  int StageSave();
  // Moves the previous version into the backup folder and the staged one
  // into the main folder (with the list files and header staged by
  // FlushLists, when any). 0, or 3 after rolling the main folder back to the
  // previous version (the staged files go back to the temporary folder, so
  // the commit can be tried again). REQUIRES: a successful StageSave.
  int CommitSave();

  // ---- List index ---------------------------------------------------------
  // Reads the header file DefnFile + "ndh" from the main folder. 0, or 2
  // when it is missing, unreadable, damaged or holds another key count.
  int OpenListIndex();
  // The key's list, loaded when needed (a key whose count is 0 gets an
  // empty list and zeroed header without reading a file). Valid until the
  // next list call on this table. nullptr on failure (last_error()).
  KeyList* GetList(uint32_t key);
  // The i-th id of the key's list, 0 when the key's count is 0 or i is
  // beyond the list.
  uint32_t GetListEntry(uint32_t key, uint32_t i);
  uint32_t ListCount(uint32_t key) const;
  uint32_t ListKeyCount() const;
  // The key's place in the list recency order (0 the most recent), or 500
  // when its list is not loaded; for diagnostics and tests.
  uint32_t ListRecencyOf(uint32_t key) const;
  // Inserts at `position` (0..count); 0 or a code.
  int InsertInList(uint32_t key, uint32_t id, uint32_t position);
  // Removes the id; returns its old position, or -1 when it is not in the
  // list (nothing changes) or the list cannot be loaded.
  int64_t RemoveFromList(uint32_t key, uint32_t id);
  // For a change to the header bytes alone.
  int MarkListDirty(uint32_t key);
  // Writes every dirty loaded list into its list file in the temporary
  // folder and stages the header file there. 0 or 2/3.
  int FlushLists();
  // Rewrites list file f in the temporary folder with the dirty lists of its
  // keys. 0 or 2/3.
  int SaveListFile(uint32_t file);
  // Puts the list files and header into the main folder (through the same
  // marker-guarded commit as the blocks) when CommitSave has not already
  // done it. 0 or 3.
  int SaveListIndex();

  // ---- Bulk load (sequential writing of a new table) ----------------------
  // Makes the bulk buffers; ids are then given out from 1 in order.
  int BeginBulkLoad();
  // The space of the next record (the id argument is not used). Empty on a
  // write failure or a record larger than a block.
  WriteSpan AppendRecord(uint32_t id, uint32_t size);
  // Write the current bulk buffer to the main folder under the bulk
  // extensions. 0 or 3.
  int WriteBulkDataBlock();
  int WriteBulkIDBlock();
  // Writes the last, partly filled blocks and releases the buffers. 0 or 3.
  int EndBulkLoad();

  // ---- Trace dumps ----------------------------------------------------------
  void DumpHeader();
  void ReportMemory();
  std::string HeaderDumpText() const;

  // ---- Accessors ------------------------------------------------------------
  const BlockStoreDefinition& definition() const { return def_; }
  uint16_t field_count() const { return static_cast<uint16_t>(fields_.size()); }
  const FieldDesc& field(uint16_t n) const { return fields_[n]; }
  const std::string& field_name(uint16_t n) const { return field_names_[n]; }
  const std::string& display_name() const { return display_name_; }
  // True when the field is in the open table's definition.
  bool IsDefined(uint16_t n) const { return n < fields_.size() && fields_[n].where() != kFieldUnset; }
  bool IsFixed(uint16_t n) const { return n < fields_.size() && fields_[n].where() == kFieldFixed; }
  uint32_t VarPartStart() const { return layout_.var_part_start(); }
  uint32_t IDPerBlock() const { return id_per_block_; }
  // The bytes a new record starts with (VarPartStart bytes). A derived
  // table may put default values of fixed fields into it after the open.
  std::vector<char>& EmptyRecordTemplate() { return empty_record_; }
  const std::string& main_folder() const { return main_; }
  const std::string& temp_folder() const { return temp_; }
  const std::string& backup_folder() const { return backup_; }
  // The name (no folder) of the commit marker the last Open could not act
  // on (one that names no commit, or whose rollback failed): the file to
  // name to the person. Empty when the open failed for another reason.
  const std::string& unusable_marker() const { return unusable_marker_; }
  // The maximum cache budget of Open (bytes); 0 for a table that was Setup.
  uint64_t max_budget() const { return max_budget_; }
  // File names (not paths) of data block n, ID block n and list file n.
  std::string DataBlockName(uint16_t n) const { return data_mask_.Format(n); }
  std::string IDBlockName(uint16_t n) const { return id_mask_.Format(n); }
  // Name of the commit marker of a table whose definition is `defn_name`.
  static std::string CommitMarkerName(const std::string& defn_name) { return defn_name + ".cmt"; }

  // Cache inspection, for diagnostics and tests: the slot holding a block or
  // -1, and the slot counts.
  int DataSlotOf(uint16_t block) const;
  int IDSlotOf(uint16_t block) const;
  uint16_t DataSlotsInUse() const { return data_cache_ ? data_cache_->used_slots() : 0; }

  // The names (no folders) of every file of the open table: its data and ID
  // block files and its definition, as a save stages them.
  std::vector<std::string> TableFileNames() const;

 protected:
  Env* env() const { return env_; }

 private:
  // BlockIO
  ReadResult ReadBlock(bool id_cache, uint32_t n, bool in_temp, char* buf, uint32_t size) override;
  int WriteBlock(bool id_cache, uint32_t n, const char* buf, uint32_t size) override;
  bool RetryRead(bool id_cache, uint32_t n, bool in_temp) override;
  bool RetryWrite(bool id_cache, uint32_t n) override;
  void NoRoom(bool id_cache, uint32_t n) override;
  bool MayLoad() override { return file_failures_->MayLoad(); }
  // The path of a block file, built in path_ (valid until the next call).
  const std::string& BlockPath(bool id_cache, uint32_t n, bool in_temp);
  // Closes the pooled read handles of this table's block files in the main
  // and temporary folders; called before anything renames, replaces or
  // removes them, and at close.
  void ForgetOpenBlockFiles();

  int Fail(int code) {
    last_error_ = code;
    return code;
  }
  // Places the record of `id`: fills the members below. 0, or a code; sets
  // *absent when the id has no record.
  int Locate(uint32_t id, bool* absent);
  // Takes `size` bytes at the end of the table, copies the template over its
  // first VarPartStart bytes and zeroes the rest. Sets the data slot and
  // block of the space; nullptr on failure.
  char* AllocateSpace(uint32_t size, uint16_t* block, uint32_t* offset, uint16_t* slot);
  // Points the located entry at (block, offset); marks the ID slot dirty.
  int SetEntry(uint16_t block, uint32_t offset);
  int SetupInternal(const BlockStoreDefinition& def, uint32_t list_keys);
  bool AddIDBlock();
  std::string PhaseText(uint32_t ids, const char* fallback) const;
  void Progress(uint32_t k, uint32_t total);
  int CommitFileSet(const std::vector<std::string>& names, const std::string& marker_name);
  // Called at the start of every call that invalidates views: no cell handle
  // (place_) is held then, so the caches may grow here.
  void InvalidateViews() {
    ++epoch_;
    if (grow_pending_) GrowCaches();
  }
  // Raises the cache slot counts to the open-time split of the maximum
  // budget over the table's current blocks, as the table grows from the
  // few blocks (or none) it had when it opened. A cache never shrinks, so
  // the two may together hold up to twice the budget.
  void GrowCaches();

  Env* env_;
  BlockFileHandles* handles_;  // the process's pool, not owned
  uint64_t handles_owner_ = 0;  // this open's tag for keyed reads from the pool
  // Per data block of the open-time table: the pool's hint for the handle
  // of its main-folder file, so that a load reads it without the pool's
  // index. Sized once per open and never moved while the pool may fill a
  // hint (until Close has called ForgetOwner).
  std::vector<BlockFileHandles::Hint> pool_hints_;
  BlockFileFailures own_file_failures_;
  BlockFileFailures* file_failures_ = &own_file_failures_;
  std::string path_;           // scratch for BlockPath
  std::vector<FieldDesc> fields_;
  std::vector<std::string> field_names_;
  std::string display_name_;
  std::string bulk_data_ext_;
  std::string bulk_id_ext_;
  uint16_t list_header_size_ = 0;
  uint8_t trace_level_ = 0;
  BlockStoreStatusFn status_fn_;
  BlockStoreBeginFn begin_fn_;
  BlockStoreStepFn step_fn_;
  BlockStoreEndFn end_fn_;

  bool open_ = false;
  int last_error_ = 0;
  std::string unusable_marker_;
  uint64_t max_budget_ = 0;    // of Open; 0 for a table that was Setup
  bool grow_pending_ = false;  // blocks were added since the caches were sized
  uint64_t epoch_ = 0;
  uint64_t changes_ = 0;
  BlockStoreDefinition def_;
  std::string main_, temp_, backup_;
  std::string defn_name_;
  FileNameMask data_mask_;
  FileNameMask id_mask_;
  RecordLayout layout_;
  uint32_t id_per_block_ = 0;
  uint32_t block_mask_ = 0;
  std::vector<char> empty_record_;
  std::string scratch_;  // a record being moved
  std::unique_ptr<BlockCache> data_cache_;
  std::unique_ptr<BlockCache> id_cache_;
  std::unique_ptr<ListIndex> lists_;

  // The record last located.
  struct Place {
    uint16_t id_block = 0;
    uint32_t entry = 0;
    uint16_t id_slot = 0;  // ID cache cell (the handle for MarkDirty)
    char* id_buf = nullptr;
    uint16_t block = 0;
    uint32_t offset = 0;
    uint16_t slot = 0;  // data cache cell
    char* record = nullptr;
    uint32_t size = 0;  // RecordSize of the located record
  } place_;

  // Field walk.
  struct Walk {
    const char* record = nullptr;
    uint32_t size = 0;
    uint32_t pos = 0;
    uint32_t index = 0;  // position in the list being walked
    bool optional = false;
    uint64_t epoch = 0;
  } walk_;

  // Bulk mode.
  struct Bulk {
    std::vector<char> data;
    std::vector<char> ids;
    uint16_t data_block = 0;
    uint16_t id_block = 0;
    uint32_t offset = 0;
    uint32_t index = 0;
    bool active = false;
  } bulk_;
};

}  // namespace tebin
