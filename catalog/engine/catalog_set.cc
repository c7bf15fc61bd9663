// The catalog set. File layouts: catalogs.dat and bmplist.dat in
// catalog_record.cc; element tables in catalog_table.cc. Description files
// "%05hu%lu.des" (catalog id, element id):
//
//   offset  width  field
//   0       2      text length n (u16, at most 65535)
//   2       n      text bytes (cp1252), no terminator
#include "catalog/engine/catalog_set.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <new>

#include "foundation/blockstore/file_commit.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/core/scratch_files.h"

namespace tebin {

namespace {

constexpr const char* kCatalogFile = "catalogs.dat";
constexpr const char* kPictureFile = "bmplist.dat";
constexpr const char* kSetMarker = "catalogs.dat.cmt";

// A name that can be joined to the image folder without leaving it.
bool IsBareFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

bool ParseCatalogMemorySetting(std::string_view text, uint32_t* budget1, uint32_t* budget2) {
  uint64_t v[2] = {0, 0};
  size_t pos = 0;
  for (int k = 0; k < 2; ++k) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    size_t digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      v[k] = v[k] * 10 + static_cast<uint64_t>(text[pos] - '0');
      if (v[k] > 0xFFFFFFFFu) return false;
      ++pos;
      ++digits;
    }
    if (digits == 0) return false;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (k == 0 && (pos >= text.size() || text[pos++] != ',')) return false;
  }
  *budget1 = static_cast<uint32_t>(v[0]);
  *budget2 = static_cast<uint32_t>(v[1]);
  return true;
}

CCatalogSet::CCatalogSet(Env* env) : env_(env ? env : Env::Default()) {
  for (auto& t : tables_) t = std::make_unique<CCatalogTable>(env_);
}

CCatalogSet::~CCatalogSet() = default;

std::string CCatalogSet::DescriptionFileName(uint16_t id, uint32_t element_id) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%05hu%lu.des", static_cast<unsigned short>(id),
                static_cast<unsigned long>(element_id));
  return buf;
}

std::string CCatalogSet::TablePrefix(uint16_t id) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%05hu", static_cast<unsigned short>(id - 1));
  return buf;
}

const CatalogRecord* CCatalogSet::Record(uint16_t id) const {
  if (id == 0 || id > records_.size()) return nullptr;
  const CatalogRecord& r = records_[id - 1u];
  return r.Id == id ? &r : nullptr;
}

CatalogRecord* CCatalogSet::MutableRecord(uint16_t id) { return const_cast<CatalogRecord*>(Record(id)); }

// Data made on Windows or a CD-ROM may differ in case: an existing file is
// found without regard to it, and a rewrite keeps its name.
std::string CCatalogSet::FilePath(const std::string& name) const { return ResolvePath(folder_ + name, env_); }

int CCatalogSet::SlotOf(uint16_t id) const {
  for (int s = 0; s < CATALOG_SLOTS; ++s) {
    if (id != 0 && slot_ids_[s] == id) return s;
  }
  return -1;
}

void CCatalogSet::MarkDirty(uint16_t id) {
  const int s = SlotOf(id);
  if (s >= 0) slot_dirty_[s] = true;
}

// ---- Open, save, close ------------------------------------------------------------

// A description write cut short leaves its scratch file; the description
// itself is whole (old or new), since the scratch only ever replaces it whole.
void CCatalogSet::RemoveDescriptionScratch() {
  std::vector<std::string> names;
  if (!env_->ListDir(folder_, &names)) return;
  for (const std::string& name : names) {
    const std::string description = ScratchFileOf(name);
    if (description.size() > 4 && description.ends_with(".des")) env_->RemoveOwnLeftover(folder_ + name);
  }
}

std::string CCatalogSet::list_path() const { return FilePath(kCatalogFile); }

int CCatalogSet::Open(const std::string& catalog_folder, const std::string& temp_folder,
                      const std::string& backup_folder) {
  CloseTables();
  opened_ = false;
  folder_ = WithTrailingSlash(catalog_folder);
  temp_ = WithTrailingSlash(temp_folder);
  backup_ = WithTrailingSlash(backup_folder);
  if (!RecoverCommit(env_, {folder_, temp_, backup_}, kSetMarker, /*keep_staged=*/false)) return kCatalogReadError;
  RemoveDescriptionScratch();
  const std::string path = FilePath(kCatalogFile);
  if (env_->FileExists(path)) {
    std::string bytes;
    if (!env_->ReadFileToString(path, &bytes)) return kCatalogReadError;
    const int rc = DecodeCatalogFile(bytes, &free_slots_, &records_);
    if (rc != kCatalogOk) {
      records_.clear();
      free_slots_ = 0;
      return rc;
    }
  }
  opened_ = true;
  picture_file_exists_ = env_->FileExists(FilePath(kPictureFile));
  return kCatalogOk;
}

void CCatalogSet::RecordSaveTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[64];
  if (std::strftime(buf, sizeof buf, "%B %d, %Y, %H:%M:%S", &local) == 0) return;
  WriteProfileString(profile_path_.empty() ? ApplicationProfilePath() : profile_path_, "Catalogs", "LAST MODIFIES",
                     buf);
}

int CCatalogSet::SaveSlot(int slot) {
  CCatalogTable& t = *tables_[slot];
  if (t.StageSave() != 0 || t.CommitSave() != 0) return kCatalogWriteError;
  slot_dirty_[slot] = false;
  RecordSaveTime();
  return kCatalogOk;
}

int CCatalogSet::StageFile(const char* name, const std::string& bytes, std::vector<std::string>* names) {
  // The main folder's spelling of the name, so the commit replaces that file.
  const std::string file = FileNameOf(FilePath(name));
  // The temporary folder is the set's own: a link found there is replaced.
  if (!env_->ReplaceFileContents(temp_ + file, bytes, {}, FileKind::kWork)) return kCatalogWriteError;
  names->push_back(file);
  return kCatalogOk;
}

int CCatalogSet::StageSet(std::vector<std::string>* names, std::vector<int>* slots) {
  std::string catalogs, pictures;
  try {
    catalogs = EncodeCatalogFile(free_slots_, records_);
    if (picture_dirty_) pictures = EncodePictureList(pictures_);
  } catch (const std::bad_alloc&) {
    return kCatalogNoMemory;
  }
  if (picture_dirty_) {
    const int rc = StageFile(kPictureFile, pictures, names);
    if (rc != kCatalogOk) return rc;
  }
  for (int s = 0; s < CATALOG_SLOTS; ++s) {
    if (slot_ids_[s] == 0 || !slot_dirty_[s]) continue;
    if (tables_[s]->StageSave() != 0) return kCatalogWriteError;
    for (std::string& n : tables_[s]->TableFileNames()) names->push_back(std::move(n));
    slots->push_back(s);
  }
  return StageFile(kCatalogFile, catalogs, names);
}

void CCatalogSet::ReopenSlot(int slot) {
  CCatalogTable& t = *tables_[slot];
  t.Close();
  slot_dirty_[slot] = false;
  // A table that cannot be read now is opened again when it is next used.
  if (t.Open(folder_, temp_, backup_, TablePrefix(slot_ids_[slot]), budget1_, budget2_) != 0) {
    t.Close();
    slot_ids_[slot] = 0;
  }
}

int CCatalogSet::Save() {
  if (!opened_) return kCatalogNotOpened;
  std::vector<std::string> names;
  std::vector<int> slots;
  int rc = StageSet(&names, &slots);
  if (rc != kCatalogOk) return rc;
  // A failed commit is rolled back with the staged files kept: the tables
  // still read their changed blocks from the temporary folder.
  if (CommitFiles(env_, {folder_, temp_, backup_}, names, kSetMarker, nullptr) != kBlockStoreOk)
    return kCatalogWriteError;
  if (picture_dirty_) {
    picture_dirty_ = false;
    picture_file_exists_ = true;
  }
  for (int s : slots) ReopenSlot(s);
  if (!slots.empty()) RecordSaveTime();
  return kCatalogOk;
}

bool CCatalogSet::has_unsaved_changes() const {
  return picture_dirty_ || std::find(slot_dirty_.begin(), slot_dirty_.end(), true) != slot_dirty_.end();
}

void CCatalogSet::CloseTables() {
  for (int s = 0; s < CATALOG_SLOTS; ++s) {
    if (slot_ids_[s] != 0) tables_[s]->Close();
    slot_ids_[s] = 0;
    slot_dirty_[s] = false;
  }
  records_.clear();
  pictures_.clear();
  free_slots_ = 0;
  opened_ = false;
  picture_file_exists_ = false;
  picture_dirty_ = false;
  next_slot_ = 0;
}

// ---- Catalogs --------------------------------------------------------------------

uint16_t CCatalogSet::FindCatalogByName(const std::string& name) const {
  for (const CatalogRecord& r : records_) {
    if (r.Id != 0 && r.Name == name) return r.Id;
  }
  return 0;
}

int CCatalogSet::AddCatalog(CatalogRecord* record, const std::string& icon_file) {
  if (!opened_) return kCatalogNotOpened;
  if (records_.size() - free_slots_ >= 0xFFFF) return kCatalogNoMemory;
  if (record->Parent != 0 && !IsLive(record->Parent)) return kCatalogReadError;
  if (!icon_file.empty()) {
    const int rc = AddPictureName(icon_file, &record->Icon);
    if (rc != kCatalogOk) return rc;
  }
  size_t index = records_.size();
  bool reuse = false;
  if (free_slots_ != 0) {
    for (size_t i = 0; i < records_.size() && !reuse; ++i) {
      if (records_[i].Id == 0) {
        index = i;
        reuse = true;
      }
    }
  }
  if (reuse) {
    --free_slots_;
  } else {
    free_slots_ = 0;
    try {
      records_.emplace_back();
    } catch (const std::bad_alloc&) {
      return kCatalogNoMemory;
    }
  }
  record->Id = static_cast<uint16_t>(index + 1);
  records_[index] = *record;
  return kCatalogOk;
}

int CCatalogSet::UpdateCatalog(CatalogRecord* record, const std::string& icon_file) {
  if (!opened_) return kCatalogNotOpened;
  if (!IsLive(record->Id) || !ParentAllowed(record->Id, record->Parent)) return kCatalogReadError;
  if (!icon_file.empty()) {
    const int rc = AddPictureName(icon_file, &record->Icon);
    if (rc != kCatalogOk) return rc;
  }
  records_[record->Id - 1u] = *record;
  return kCatalogOk;
}

int CCatalogSet::DeleteCatalog(uint16_t id) {
  if (!opened_) return kCatalogNotOpened;
  if (!IsLive(id)) return kCatalogOk;
  const int s = SlotOf(id);
  if (s >= 0) {
    tables_[s]->Close();
    slot_ids_[s] = 0;
    slot_dirty_[s] = false;
  }
  // Its sub-catalogs move up to its parent: left pointing at a free record,
  // they would fall under whichever catalog reuses the id.
  const uint16_t parent = records_[id - 1u].Parent;
  for (CatalogRecord& r : records_) {
    if (r.Id != 0 && r.Parent == id) r.Parent = parent == id ? 0 : parent;
  }
  records_[id - 1u] = CatalogRecord();
  ++free_slots_;
  return kCatalogOk;
}

bool CCatalogSet::ParentAllowed(uint16_t id, uint16_t parent) const {
  if (parent == 0) return true;
  // A parent below the catalog (or the catalog itself) would close a loop.
  return IsLive(parent) && parent != id && !IsSubCatalogOf(parent, id);
}

bool CCatalogSet::IsSubCatalogOf(uint16_t c, uint16_t ancestor) const {
  const CatalogRecord* r = Record(c);
  if (r == nullptr || ancestor == 0) return false;
  uint16_t p = r->Parent;
  // A chain can pass each record at most once.
  for (size_t steps = 0; p != 0 && steps <= records_.size(); ++steps) {
    if (p == ancestor) return true;
    if (p > records_.size()) return false;
    p = records_[p - 1u].Parent;
  }
  return false;
}

// ---- Picture list ----------------------------------------------------------------

int CCatalogSet::LoadPictureList() {
  std::string bytes;
  if (!env_->ReadFileToString(FilePath(kPictureFile), &bytes)) {
    pictures_.clear();
    return kCatalogReadError;
  }
  return DecodePictureList(bytes, &pictures_);
}

int CCatalogSet::SavePictureList() {
  std::string bytes;
  try {
    bytes = EncodePictureList(pictures_);
  } catch (const std::bad_alloc&) {
    return kCatalogNoMemory;
  }
  if (!env_->ReplaceFileContents(FilePath(kPictureFile), bytes)) return kCatalogWriteError;
  picture_dirty_ = false;
  picture_file_exists_ = true;
  return kCatalogOk;
}

std::string CCatalogSet::GetPictureName(uint32_t n) {
  if (!picture_file_exists_ && pictures_.empty()) return {};
  bool loaded_here = false;
  if (pictures_.empty()) {
    if (LoadPictureList() != kCatalogOk) return {};
    loaded_here = true;
  }
  std::string name;
  if (n >= 1 && n <= pictures_.size()) name = pictures_[n - 1];
  if (loaded_here && pictures_.size() > kPictureKeepLimit) pictures_.clear();
  return IsBareFileName(name) ? name : std::string();
}

int CCatalogSet::AddPictureName(const std::string& name, uint32_t* number) {
  if (!IsBareFileName(name)) return kCatalogWriteError;
  if (picture_file_exists_ && pictures_.empty()) {
    const int rc = LoadPictureList();
    if (rc != kCatalogOk) return rc;
  }
  size_t pos = 0;
  while (pos < pictures_.size() && pictures_[pos] != name) ++pos;
  if (pos == pictures_.size()) {
    try {
      pictures_.push_back(name);
    } catch (const std::bad_alloc&) {
      return kCatalogNoMemory;
    }
    picture_file_exists_ = true;
    picture_dirty_ = true;
  }
  if (number) *number = static_cast<uint32_t>(pos + 1);
  if (pictures_.size() > kPictureKeepLimit) {
    if (picture_dirty_) {
      const int rc = SavePictureList();
      if (rc != kCatalogOk) return rc;
    }
    pictures_.clear();
  }
  return kCatalogOk;
}

// ---- Tables and elements --------------------------------------------------------

int CCatalogSet::OpenTable(uint16_t id, CCatalogTable** table) {
  *table = nullptr;
  if (!opened_) return kCatalogNotOpened;
  const CatalogRecord* r = Record(id);
  if (r == nullptr) return kCatalogReadError;
  const int held = SlotOf(id);
  if (held >= 0) {
    *table = tables_[held].get();
    return kCatalogOk;
  }
  const int s = next_slot_;
  if (slot_ids_[s] != 0) {
    if (slot_dirty_[s] && SaveSlot(s) != kCatalogOk) return kCatalogWriteError;
    tables_[s]->Close();
    slot_ids_[s] = 0;
    slot_dirty_[s] = false;
  }
  CCatalogTable& t = *tables_[s];
  const std::string prefix = TablePrefix(id);
  if (r->MaxElementId == 0) {
    std::vector<uint16_t> fixed;
    for (uint16_t f = 0; f < kCatalogFieldCount; ++f) fixed.push_back(f);
    if (t.Create(folder_, temp_, backup_, prefix, fixed, {}, budget1_, budget2_) != 0) {
      t.Close();
      return kCatalogNoMemory;
    }
  } else if (t.Open(folder_, temp_, backup_, prefix, budget1_, budget2_) != 0) {
    t.Close();
    return kCatalogReadError;
  }
  slot_ids_[s] = id;
  slot_dirty_[s] = false;
  next_slot_ = (s + 1) % CATALOG_SLOTS;
  *table = &t;
  return kCatalogOk;
}

namespace {

bool HasPosition(int32_t lon, int32_t lat) { return lon != kNoCoordinate && lat != kNoCoordinate; }

void Widen(GeoRect* box, int32_t lon, int32_t lat) {
  if (HasPosition(lon, lat)) box->Include(GeoPoint{lon, lat});
}

}  // namespace

int CCatalogSet::AddElement(uint16_t id, CatalogElement* element) {
  CCatalogTable* t = nullptr;
  int rc = OpenTable(id, &t);
  if (rc != kCatalogOk) return rc;
  CatalogRecord& r = *MutableRecord(id);
  uint32_t eid = 0;
  if (r.FreeElementIds != 0) {
    for (uint32_t i = 1; i <= r.MaxElementId; ++i) {
      if (t->Exists(i) == 0) {
        eid = i;
        break;
      }
    }
  }
  const bool reused = eid != 0;
  if (!reused) {
    // Counters that disagree with the table (every id taken after all, or a
    // table saved beyond the catalog file) never overwrite a record.
    eid = r.MaxElementId;
    do {
      if (eid == 0xFFFFFFFFu) return kCatalogNoMemory;
      ++eid;
    } while (t->Exists(eid) != 0);
  }
  element->Id = eid;
  if (t->WriteElement(eid, *element) != 0) {
    element->Id = 0;
    return kCatalogWriteError;
  }
  if (reused) {
    --r.FreeElementIds;
  } else {
    r.FreeElementIds = 0;
    r.MaxElementId = eid;
  }
  Widen(&r.Box, element->Lon, element->Lat);
  MarkDirty(id);
  return kCatalogOk;
}

int CCatalogSet::ModifyElement(uint16_t id, const CatalogElement& element) {
  CCatalogTable* t = nullptr;
  int rc = OpenTable(id, &t);
  if (rc != kCatalogOk) return rc;
  CatalogRecord& r = *MutableRecord(id);
  if (element.Id == 0 || element.Id > r.MaxElementId || t->Exists(element.Id) == 0) return kCatalogReadError;
  if (t->WriteElement(element.Id, element) != 0) return kCatalogWriteError;
  Widen(&r.Box, element.Lon, element.Lat);
  MarkDirty(id);
  return kCatalogOk;
}

int CCatalogSet::MoveElement(uint16_t id, uint32_t element_id, int32_t lon, int32_t lat) {
  CCatalogTable* t = nullptr;
  int rc = OpenTable(id, &t);
  if (rc != kCatalogOk) return rc;
  CatalogRecord& r = *MutableRecord(id);
  if (element_id == 0 || t->Exists(element_id) == 0) return kCatalogReadError;
  if (t->SetPosition(element_id, lon, lat) != 0) return kCatalogWriteError;
  Widen(&r.Box, lon, lat);
  MarkDirty(id);
  return kCatalogOk;
}

int CCatalogSet::DeleteElement(uint16_t id, uint32_t element_id) {
  CCatalogTable* t = nullptr;
  int rc = OpenTable(id, &t);
  if (rc != kCatalogOk) return rc;
  CatalogRecord& r = *MutableRecord(id);
  // Deleting twice must not count the id twice.
  if (element_id == 0 || element_id > r.MaxElementId || t->Exists(element_id) == 0) return kCatalogOk;
  if (t->Delete(element_id) != 0) return kCatalogWriteError;
  ++r.FreeElementIds;
  if (r.MaxElementId - r.FreeElementIds == 0) r.Box = GeoRect::Empty();
  MarkDirty(id);
  return kCatalogOk;
}

int CCatalogSet::ReadDescription(uint16_t id, uint32_t element_id, std::string* text) {
  text->clear();
  CCatalogTable* t = nullptr;
  int rc = OpenTable(id, &t);
  if (rc != kCatalogOk) return rc;
  if (t->GetHasDescription(element_id) == 0) return kCatalogOk;
  std::string bytes;
  if (!env_->ReadFileToString(FilePath(DescriptionFileName(id, element_id)), &bytes)) return kCatalogReadError;
  if (bytes.size() < 2) return kCatalogReadError;
  const size_t n = DecodeFixed16(bytes.data());
  if (n > bytes.size() - 2) return kCatalogReadError;
  try {
    text->assign(bytes.data() + 2, n);
  } catch (const std::bad_alloc&) {
    return kCatalogNoMemory;
  }
  return kCatalogOk;
}

int CCatalogSet::WriteDescription(uint16_t id, uint32_t element_id, const std::string& text) {
  if (!opened_) return kCatalogNotOpened;
  if (!IsLive(id) || element_id == 0 || text.size() > kMaxDescriptionBytes) return kCatalogWriteError;
  std::string bytes;
  PutFixed16(&bytes, static_cast<uint16_t>(text.size()));
  bytes += text;
  if (!env_->ReplaceFileContents(FilePath(DescriptionFileName(id, element_id)), bytes)) return kCatalogWriteError;
  return kCatalogOk;
}

}  // namespace tebin
