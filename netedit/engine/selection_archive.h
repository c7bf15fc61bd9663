// The named segment selections of one road network, kept in the file
// "pathfilt.dat" in the network's folder: up to 100 condition lists under
// unique names (bytes compared, case counts), in file order. An entry's
// position in the file is its index.
//
// Every change reads the whole archive, checks every entry, and replaces the
// file in one step (temporary file and rename), so a failed or refused change
// leaves the file as it was; a damaged archive is reported and never written.
// Messages go through the message-box hook with the hand icon, as the
// selection dialogs expect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/conditions/condition_list.h"

namespace tebin {

class Env;

class SelectionArchive {
 public:
  static constexpr uint8_t kMaxSelections = 100;
  static constexpr const char* kFileName = "pathfilt.dat";

  // `network_folder` is the open network's folder; `env` (null: the
  // default) must outlive this object.
  explicit SelectionArchive(const std::string& network_folder, Env* env = nullptr);

  const std::string& path() const { return path_; }

  // True when the archive does not exist or has length 0.
  bool IsArchiveEmpty();
  // Creates an empty archive when there is none. False (with "Errore di
  // scrittura su disco!" when `show_messages`) when that fails.
  bool CreateIfMissing(bool show_messages);

  // The names of the entries in file order. A missing archive is an error
  // ("Non esistono selezioni già archiviate!") when `must_exist`, else no
  // names; a damaged or unreadable one gives "Errore di lettura su disco!".
  bool ReadNames(std::vector<std::string>* names, bool must_exist, bool show_messages);

  // The number of entries (0 for a missing archive; the entries before the
  // damage for a damaged one); `*found` tells whether one is named `name`
  // (may be null to count only).
  uint8_t CountSelections(const std::string* name, bool* found);

  // Appends the list as a new entry under its name; the list's stored index
  // becomes the new entry's. Refused at 100 entries and for a name in use.
  bool SaveSelection(CSegmentConditionList* list);
  // Overwrites the conditions of the list's own entry, keeping the stored
  // name. The entry is the one at the list's stored index when it bears the
  // list's name, else the one bearing that name (entries move down after a
  // deletion); the list's stored index follows it. Without such an entry
  // (deleted meanwhile) the list is stored as a new entry, as SaveSelection.
  bool ReplaceSelection(CSegmentConditionList* list);
  // Removes the entry; the ones behind it move down by one index.
  bool DeleteSelection(uint8_t index);
  // Reads the entry into the list (conditions and name); its stored index
  // becomes `index`. The list is unchanged on failure.
  bool LoadSelection(uint8_t index, CSegmentConditionList* list);

 private:
  enum class LoadResult { kOk, kMissing, kReadError, kDamaged };
  struct Entry {
    std::string bytes;  // the entry as stored, byte for byte
    std::string name;
  };

  // Reads and checks every entry. On kDamaged `entries` holds the sound
  // entries before the damage.
  LoadResult Load(std::vector<Entry>* entries);
  bool Store(const std::vector<Entry>& entries);

  std::string folder_;
  std::string path_;
  Env* env_;
};

}  // namespace tebin
