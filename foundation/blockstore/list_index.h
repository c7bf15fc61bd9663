// The list index a table may keep beside its records: a fixed number of
// keys, each with a list of record ids and a per-key header of fixed size,
// stored in list files of 100 keys and a header file of counts. At most 500
// lists are in memory; list_index.cc draws both file layouts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/blockstore/definition.h"

namespace tebin {

class BlockFileHandles;
class Env;

// The loaded list of one key. Owned by the table's list index; valid until
// the next list call on the same table (GetList may evict it).
class KeyList {
 public:
  const std::vector<uint32_t>& ids() const { return ids_; }
  uint32_t count() const { return static_cast<uint32_t>(ids_.size()); }
  // The per-key header bytes. The derived table may change them; it then
  // calls CBlockStore::MarkListDirty (or changes the list in the same step).
  char* header() { return header_.data(); }
  const char* header() const { return header_.data(); }
  size_t header_size() const { return header_.size(); }

 private:
  friend class ListIndex;
  std::vector<uint32_t> ids_;
  std::vector<char> header_;
};

class ListIndex {
 public:
  static constexpr uint32_t kKeysPerFile = 100;
  static constexpr uint32_t kMaxLoaded = 500;
  static constexpr uint32_t kNotLoaded = kMaxLoaded;
  // Ids a list may hold: the count form has 32 bits; this bound keeps a
  // damaged file from asking for gigabytes.
  static constexpr uint32_t kMaxIdsPerList = 1u << 26;

  // `file_mask` formats list files ("%05hu" + "ndx"); `header_name` is the
  // name of the header file (DefnFile + "ndh"). Folders end with '/'.
  // List files are read through `handles` (not owned, must outlive the
  // index), the pool the table's block files are read through; the index
  // forgets a list file's handle before it rewrites the file.
  ListIndex(Env* env, BlockFileHandles* handles, uint32_t key_count, uint16_t header_size, FileNameMask file_mask,
            std::string header_name, std::string main_folder, std::string temp_folder,
            std::string backup_folder);
  ~ListIndex();
  ListIndex(const ListIndex&) = delete;
  ListIndex& operator=(const ListIndex&) = delete;

  uint32_t key_count() const { return static_cast<uint32_t>(counts_.size()); }
  uint32_t file_count() const { return (key_count() + kKeysPerFile - 1) / kKeysPerFile; }
  uint32_t Count(uint32_t key) const { return counts_[key]; }
  // Position of the key in the recency list, kNotLoaded when not loaded.
  uint32_t RecencyOf(uint32_t key) const { return recency_[key]; }
  std::string ListFileName(uint32_t file) const { return file_mask_.Format(static_cast<uint16_t>(file)); }
  const std::string& header_name() const { return header_name_; }
  // True when list file f's current version is in the temporary folder.
  bool FileInTemp(uint32_t file) const { return in_temp_[file] != 0; }

  int Open();
  // nullptr on failure, with *code set.
  KeyList* Get(uint32_t key, int* code);
  int Insert(uint32_t key, uint32_t id, uint32_t position);
  int Remove(uint32_t key, uint32_t id, uint32_t* position);
  int MarkDirty(uint32_t key);
  int Flush();
  int SaveFile(uint32_t file);
  // Writes the header file into the temporary folder (the staged header).
  int StageHeader();
  // Names (not paths) of the files a commit moves: every list file in the
  // temporary folder and, when staged, the header file.
  std::vector<std::string> StagedNames() const;
  bool header_staged() const { return header_staged_; }
  // After a commit moved StagedNames() into the main folder.
  void MarkCommitted();
  // Header file bytes of the current counts.
  std::string EncodeHeader() const;

 private:
  int LoadEntry(uint32_t key, KeyList* list);
  void Touch();
  int Evict();

  Env* env_;
  BlockFileHandles* handles_;
  uint16_t header_size_;
  FileNameMask file_mask_;
  std::string header_name_;
  std::string main_, temp_, backup_;
  std::vector<uint32_t> counts_;
  std::vector<uint32_t> recency_;  // per key
  std::vector<uint8_t> in_temp_;   // per list file
  // The recency list: position 0 the most recent.
  struct Loaded {
    uint32_t key;
    bool dirty;
    std::unique_ptr<KeyList> list;
  };
  std::vector<Loaded> loaded_;
  bool header_staged_ = false;
};

}  // namespace tebin
