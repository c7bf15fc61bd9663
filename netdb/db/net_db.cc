// CNetDB: construction, open, close, the header file and the two-phase save.
//
// The save journal "netsave.jnl" (main folder), written after phase 1 and
// removed once phase 2 has moved everything into place:
//
//   line 1      "netsave 1"
//   "T <name>"  the definition file name of a table whose commit it covers
//   "F <name>"  a file (name only) to move from the temporary folder into
//               the main folder
//
// Lines end with CRLF. An Open that finds the journal completes the moves
// before it empties the temporary folder.
#include "netdb/db/net_db.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <new>
#include <utility>

#include "foundation/blockstore/block_file_handles.h"
#include "foundation/blockstore/file_commit.h"
#include "foundation/blockstore/file_ops.h"
#include "netdb/db/hyperlink_file.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/core/scratch_files.h"
#include "tebin/core/string_table.h"
#include "foundation/util/text_utils.h"
#include "tebin/res/string_ids.h"

namespace tebin {

const char* const kDeletionListFiles[kNetKinds] = {"delnode.dat",  "delseg.dat",   "delspnt.dat", "delstre.dat",
                                                   "delboro.dat",  "deltown.dat",  "delshire.dat", "delcount.dat",
                                                   "delstate.dat", "delnatio.dat"};
const char* const kNameIndexFiles[7] = {"streets.ndx", "boroughs.ndx", "towns.ndx",  "shires.ndx",
                                        "counties.ndx", "states.ndx",  "nations.ndx"};

namespace {

constexpr uint16_t kDeletionGrowth[kNetKinds] = {50, 50, 50, 10, 10, 10, 10, 10, 10, 10};
constexpr const char* kJournalMagic = "netsave 1";

std::string Canonical(const std::string& folder) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::path(folder), ec);
  if (ec) return WithTrailingSlash(folder);
  return WithTrailingSlash(p.string());
}

}  // namespace

// ---- IdList --------------------------------------------------------------------

IdList::IdList(bool words, uint16_t growth, Env* env) : words_(words), growth_(growth), env_(env) { Empty(); }

void IdList::Empty() {
  if (words_) {
    w_ = std::make_unique<CGlobalWordArray>(env_);
    w_->set_growth(growth_);
    w_->set_folder(folder_);
  } else {
    d_ = std::make_unique<CGlobalDWordArray>(env_);
    d_->set_growth(growth_);
    d_->set_folder(folder_);
  }
}

void IdList::set_folder(const std::string& folder) {
  folder_ = folder;
  if (w_) w_->set_folder(folder);
  if (d_) d_->set_folder(folder);
}

uint32_t IdList::length() const { return words_ ? w_->length() : d_->length(); }
uint32_t IdList::Get(uint32_t i) const { return words_ ? (*w_)[i] : (*d_)[i]; }
void IdList::Set(uint32_t i, uint32_t v) {
  if (words_) {
    (*w_)[i] = static_cast<uint16_t>(v);
  } else {
    (*d_)[i] = v;
  }
}
int IdList::SetSize(uint32_t n) { return words_ ? w_->SetSize(n) : d_->SetSize(n); }
int IdList::Load(const std::string& path, uint32_t count) {
  if (count > length()) return 0;
  return words_ ? w_->Load(path, count) : d_->Load(path, count);
}
int IdList::Save(const std::string& path, uint32_t count) const {
  if (count > length()) return 0;
  return words_ ? w_->Save(path, count) : d_->Save(path, count);
}

// ---- Construction ------------------------------------------------------------------

CNetDB::CNetDB(Env* env)
    : disk_watch_(env),
      own_writes_(&disk_watch_),
      env_(&own_writes_),
      nodes_(env_),
      segments_(env_),
      points_(env_),
      streets_(env_),
      boroughs_(env_),
      towns_(env_),
      shires_(env_),
      counties_(env_),
      states_(env_),
      nations_(env_),
      boundary_(env_) {
  for (int k = 0; k < kNetKinds; ++k) deletion_[k] = std::make_unique<IdList>(IsWordKind(k), kDeletionGrowth[k], env_);
  for (int s = 0; s < 7; ++s) names_[s] = std::make_unique<IdList>(s >= 3, 100, env_);
  for (int t = 0; t < kNetTables; ++t) table(t).SetFileFailures(&file_failures_);
  Reset();
}

CNetDB::~CNetDB() { CloseTables(); }

CNetTable& CNetDB::table(int number) {
  CNetTable* tables[kNetTables] = {&nodes_, &segments_, &points_,   &streets_, &boroughs_, &towns_,
                                   &shires_, &counties_, &states_, &nations_, &boundary_};
  return *tables[number];
}

uint64_t CNetDB::change_count() const {
  const CNetTable* tables[kNetTables] = {&nodes_, &segments_, &points_,   &streets_, &boroughs_, &towns_,
                                         &shires_, &counties_, &states_, &nations_, &boundary_};
  uint64_t sum = header_changes_;
  for (const CNetTable* t : tables) sum += t->change_count();
  return sum;
}

void CNetDB::SetProgressCallbacks(NetProgressCallbacks callbacks) {
  progress_ = std::move(callbacks);
  for (int t = 0; t < kNetTables; ++t) {
    table(t).SetProgressCallbacks(progress_.status, progress_.begin, progress_.step, progress_.end);
  }
}

void CNetDB::SetTraceLevel(uint8_t level) {
  trace_level_ = level;
  for (int t = 0; t < kNetTables; ++t) table(t).SetTraceLevel(level);
}

void CNetDB::Status(uint32_t string_id, const char* fallback, const std::string& arg) {
  if (!progress_.status) return;
  std::string text = LoadResString(string_id);
  if (text.empty()) text = fallback;
  progress_.status(FillPlaceholders(text, {arg}));
}

uint32_t CNetDB::ModifiedFlags() const {
  uint32_t flags = modified_;
  for (int t = 0; t < kNetKinds; ++t) {
    if (const_cast<CNetDB*>(this)->table(t).changed()) flags |= 1u << t;
  }
  return flags;
}

int CNetDB::FileErrorCode(int err) {
  if (err == 0) return 0;
  return IsDiskFullError(err) ? DBERR_FULL_DISK : DBERR_WRITE;
}

// ---- Reset and close -----------------------------------------------------------------

void CNetDB::Reset() {
  open_ = false;
  header_.Scala = 1;
  header_.TimeMul = 2;
  for (int k = 0; k < kNetKinds; ++k) header_.LastID[k] = header_.TotDel[k] = 0;
  cell_count_ = 0;
  grid_columns_ = grid_rows_ = 0;
  SetTraceLevel(0);
  indexes_rebuilt_ = false;
  modified_ = 0;
  street_prefixes_.Clear();
}

void CNetDB::CloseTables() {
  for (int t = 0; t < kNetTables; ++t) table(t).Close();
  for (auto& list : deletion_) list->Empty();
  for (auto& list : names_) list->Empty();
}

bool CNetDB::SizeIdLists() {
  for (int k = 0; k < kNetKinds; ++k) {
    if (deletion_[k]->SetSize(header_.TotDel[k]) != 0) {
      CloseTables();
      return false;
    }
  }
  for (int s = 0; s < 7; ++s) {
    if (names_[s]->SetSize(header_.LastID[s + kStreetKind]) != 0) {
      CloseTables();
      return false;
    }
  }
  return true;
}

bool CNetDB::HeaderFitsTables() {
  for (int k = 0; k < kNetKinds; ++k) {
    const CNetTable& t = table(k);
    if (header_.LastID[k] > t.IdsOnDisk() + t.IDPerBlock()) return false;
  }
  return true;
}

void CNetDB::PrepareOpenState() {
  for (auto& list : deletion_) list->set_folder(temp_);
  for (auto& list : names_) list->set_folder(temp_);
  if (segments_.IsDefined(segment_field::kCostsInternational)) {
    time_rows_ = 1;
    time_columns_ = 1;
  } else if (header_.Scala == 0) {
    time_rows_ = 7;
    time_columns_ = 5;
  } else if (header_.Scala == 1) {
    time_rows_ = 1;
    time_columns_ = 3;
  } else if (header_.Scala == 2) {
    time_rows_ = 1;
    time_columns_ = 1;
  }
}

int CNetDB::Close() {
  if (!open_) return DBERR_NOTHING_OPEN;
  // Another copy's links written since the open are kept unless this run
  // has links of its own to write.
  const bool file_changed = !(FileIdentity::Of(env_, main_ + kHyperLinkFile) == hyperlinks_file_read_);
  if (!file_changed || EncodeHyperLinks(hyperlinks_) != hyperlinks_read_) WriteHyperLinks();
  CloseTables();
  kept_files_.Drop();
  Reset();
  main_lock_.Unlock();
  return DBERR_OK;
}

// ---- Header file ------------------------------------------------------------------

int CNetDB::ReadHeader(const std::string& path, DBData* header) {
  std::string file = path.empty() ? main_ + kHeaderFile : path;
  DBData* target = header ? header : &header_;
  DBData read;
  int rc = ReadDBDataFile(env_, file, &read);
  // A header that opened but failed later is left cleared; one that could
  // not be opened keeps its values.
  if (rc == DBERR_NOT_FOUND) return rc;
  if (rc == DBERR_READ && !env_->FileExists(file)) return DBERR_NOT_FOUND;
  *target = rc == DBERR_OK ? read : DBData{};
  if (rc != DBERR_OK) return rc;
  if (trace_level_ != 0) ShowHeader(*target);
  return DBERR_OK;
}

int CNetDB::WriteHeader(const std::string& path, const DBData* header) {
  return WriteDBDataFile(env_, path.empty() ? temp_ + kHeaderFile : path, header ? *header : header_);
}

void CNetDB::ShowHeader(const DBData& header) {
  if (trace_sink_) trace_sink_(DBDataText(header));
}

// ---- Temporary folder ------------------------------------------------------------

// The temporary folder is emptied at every open, so it must be one that
// belongs to this network alone: a named folder that is neither the main
// nor the backup folder, and that lies inside the main folder (it travels
// with the network when the folder is copied or moved), is empty, or
// carries the marker file naming this network's main folder. Anything else
// is refused with DBERR_BAD_TEMP_FOLDER and nothing is deleted. A folder of
// this network that cannot be made or written is DBERR_WRITE.
int CNetDB::ClearTempFolder() {
  if (temp_.empty()) return DBERR_BAD_TEMP_FOLDER;
  const std::string temp = Canonical(temp_);
  const std::string main = Canonical(main_);
  if (temp == main || temp == Canonical(backup_) || temp == "/") return DBERR_BAD_TEMP_FOLDER;
  const bool inside_main = temp.size() > main.size() && temp.compare(0, main.size(), main) == 0;
  if (!env_->IsDirectory(temp_) && !env_->CreateDir(temp_)) return DBERR_WRITE;
  std::vector<std::string> names;
  if (!env_->ListDir(temp_, &names)) return DBERR_BAD_TEMP_FOLDER;
  bool has_files = false;
  bool has_marker = false;
  for (const std::string& name : names) {
    if (name == kTempFolderMarker) {
      has_marker = true;
    } else if (!env_->IsDirectory(temp_ + name)) {
      has_files = true;
    }
  }
  bool marker_current = false;
  std::string owner;
  if (has_marker && !env_->ReadFileToString(temp_ + kTempFolderMarker, &owner, FileKind::kWork)) {
    // A link or a FIFO at the name is no marker; the marker written below
    // replaces it.
    if (!NoOwnFileThere(errno)) return DBERR_BAD_TEMP_FOLDER;
    has_marker = false;
  }
  if (has_marker) {
    while (!owner.empty() && (owner.back() == '\n' || owner.back() == '\r')) owner.pop_back();
    marker_current = owner == main;
    // A marker naming the folder the network was copied or moved from.
    if (!marker_current && !inside_main) return DBERR_BAD_TEMP_FOLDER;
  } else if (has_files && !inside_main) {
    return DBERR_BAD_TEMP_FOLDER;
  }
  for (const std::string& name : names) {
    if (name == kTempFolderMarker || env_->IsDirectory(temp_ + name)) continue;
    env_->RemoveFile(temp_ + name);
  }
  if (!marker_current && !env_->ReplaceFileContents(temp_ + kTempFolderMarker, main + "\r\n", {}, FileKind::kWork))
    return DBERR_WRITE;
  return DBERR_OK;
}

// ---- Open ----------------------------------------------------------------------------

int CNetDB::OpenTables(const std::array<uint32_t, kNetKinds>& start, const std::array<uint32_t, kNetKinds>& max) {
  const std::string& prefix = header_.Nome;
  for (int t = 0; t < kNetTables; ++t) {
    int budget = t == kBoundaryPointTable ? kSegPointKind : t;
    uint64_t s = std::min(start[budget], max[budget]);
    int rc;
    if (t == kStreetKind) {
      rc = streets_.OpenStreets(main_, temp_, backup_, prefix, s, max[budget]);
    } else if (t >= kBoroughKind && t <= kNationKind) {
      rc = static_cast<CZoneTable&>(table(t)).OpenZones(main_, temp_, backup_, prefix, s, max[budget]);
    } else {
      rc = table(t).OpenTable(main_, temp_, backup_, prefix, s, max[budget], t == kNodeKind ? cell_count_ : 0);
    }
    // A definition that cannot be read or makes no sense is a damaged file,
    // not a lack of memory.
    if (rc == kBlockStoreNoMemory) return DBERR_NO_MEMORY;
    if (rc != kBlockStoreOk) {
      if (!table(t).unusable_marker().empty()) return OpenFailed(DBERR_READ, table(t).unusable_marker());
      const std::string definition = prefix + "def." + GetTableTraits(t).extension;
      return OpenFailed(env_->FileExists(main_ + definition) ? DBERR_READ : DBERR_NOT_FOUND, definition);
    }
  }
  return DBERR_OK;
}

int CNetDB::OpenFailed(int code, const std::string& file) {
  open_failed_file_ = file.empty() ? std::string() : main_ + file;
  return code;
}

int CNetDB::Open(const std::string& main_folder, const std::string& temp_folder, const std::string& backup_folder,
                 const std::array<uint32_t, kNetKinds>& start_budgets,
                 const std::array<uint32_t, kNetKinds>& max_budgets, FolderLock main_lock) {
  if (open_) return DBERR_ALREADY_OPEN;
  open_failed_file_.clear();
  main_ = WithTrailingSlash(main_folder);
  temp_ = WithTrailingSlash(temp_folder);
  backup_ = WithTrailingSlash(backup_folder);
  start_budgets_ = start_budgets;
  max_budgets_ = max_budgets;

  if (temp_.empty() || Canonical(temp_) == Canonical(main_) || Canonical(temp_) == Canonical(backup_)) {
    return DBERR_BAD_TEMP_FOLDER;
  }
  // Before anything in the folders changes: a pending save or the staged
  // files there may be another holder's. A folder that cannot be locked is
  // left to the reads below to judge.
  FolderLock lock = std::move(main_lock);
  if (!lock.Guards(main_) && lock.Lock(main_) == FolderLock::Result::kHeld) return DBERR_ALREADY_OPEN;
  // A journal whose writing was cut short never took effect: nothing moves
  // before it is in place.
  RemoveOwnScratchOf(env_, main_ + kSaveJournalFile);
  // Files put back for a save over another program's that was cut short
  // make way for that program's again: that save wrote nothing.
  if (!RecoverCommit(env_, {main_, temp_, backup_}, kKeptFilesMarker, /*keep_staged=*/false)) return DBERR_READ;
  if (env_->FileExists(main_ + kSaveJournalFile)) {
    int rc = CompletePendingSave();
    if (rc != DBERR_OK) return rc;
  }
  int rc = ClearTempFolder();
  if (rc != DBERR_OK) return rc;
  // Commits move the previous version into the backup folder.
  if (!backup_.empty()) env_->CreateDir(backup_);

  uint8_t trace = trace_level_;
  rc = ReadHeader();
  // Without its header there is no network in the folder: the folder is
  // what to name then, a damaged header the file.
  if (rc != DBERR_OK) return OpenFailed(rc, rc == DBERR_NOT_FOUND ? std::string() : kHeaderFile);
  // Counters and the grid shape must make sense before anything divides
  // by them or sizes an array from them.
  for (int k = 0; k < kNetKinds; ++k) {
    if (header_.TotDel[k] > header_.LastID[k] || header_.LastID[k] > MaxIdOfKind(k)) {
      Reset();
      return OpenFailed(DBERR_READ, kHeaderFile);
    }
  }
  uint32_t cells = 0;
  if (!ComputeGridShape(header_, &grid_columns_, &grid_rows_, &cells)) {
    Reset();
    return OpenFailed(DBERR_READ, kHeaderFile);
  }
  network_id_ = header_.ID;
  cell_count_ = static_cast<uint16_t>(cells);
  SetTraceLevel(trace);

  rc = OpenTables(start_budgets, max_budgets);
  PrepareOpenState();
  if (rc != DBERR_OK) {
    CloseTables();
    Reset();
    return rc;
  }
  // Id lists and the node index are sized from the last ids: a damaged
  // header must not make them allocate or walk far beyond the tables.
  if (!HeaderFitsTables()) {
    CloseTables();
    Reset();
    return OpenFailed(DBERR_READ, kHeaderFile);
  }
  // A hyperlink file that cannot be read is told as such, not as memory.
  rc = ReadHyperLinks();
  if (rc != DBERR_OK) {
    CloseTables();
    Reset();
    return rc == DBERR_NO_MEMORY ? rc : OpenFailed(DBERR_READ, kHyperLinkFile);
  }
  if (!SizeIdLists()) {
    Reset();
    return DBERR_NO_MEMORY;
  }
  if (nodes_.OpenListIndex() != 0) {
    // A list index that failed to open may hold counts read before the
    // failure: build on a freshly opened node table whose lists are empty.
    nodes_.Close();
    const uint64_t start = std::min(start_budgets[kNodeKind], max_budgets[kNodeKind]);
    if (nodes_.OpenTable(main_, temp_, backup_, header_.Nome, start, max_budgets[kNodeKind], cell_count_) != 0 ||
        !BuildNodeIndex()) {
      CloseTables();
      Reset();
      return DBERR_NOT_FOUND;
    }
  }
  for (int k = 0; k < kNetKinds; ++k) {
    if (header_.TotDel[k] != 0 && !LoadDeletionList(k)) {
      // A list that is there but does not fit the network is no missing file.
      const bool there = env_->FileExists(main_ + kDeletionListFiles[k]);
      CloseTables();
      Reset();
      return OpenFailed(there ? DBERR_READ : DBERR_NOT_FOUND, kDeletionListFiles[k]);
    }
  }
  ReadTownStreets();
  ReadMegaIndex();
  open_ = true;
  main_lock_ = std::move(lock);
  ++header_changes_;
  for (int s = 0; s < 7; ++s) {
    if (!LoadNameIndex(s)) {
      RebuildNameIndexes();
      break;
    }
  }
  NoteNetworkFiles();
  return DBERR_OK;
}

// A deletion list is usable when the file holds TotDel entries, each a
// distinct id in 1..LastID naming no record (a node id may not be reused
// anyway, so nodes are checked for range and repetition only).
bool CNetDB::LoadDeletionList(int kind) {
  const uint32_t n = header_.TotDel[kind];
  const std::string path = main_ + kDeletionListFiles[kind];
  if (env_->FileSize(path) < static_cast<int64_t>(n) * (IsWordKind(kind) ? 2 : 4)) return false;
  if (deletion_[kind]->Load(path, n) != 1) return false;
  std::vector<bool> seen;
  try {
    seen.assign(static_cast<size_t>(header_.LastID[kind]) + 1, false);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t id = deletion_[kind]->Get(i);
    if (id == 0 || id > header_.LastID[kind] || seen[id]) return false;
    seen[id] = true;
    if (kind != kNodeKind && table(kind).Exists(id) != 0) return false;
  }
  return true;
}

// A name index is usable when its file holds the live count of entries,
// each a distinct live id.
bool CNetDB::LoadNameIndex(int slot) {
  if (slot == 0) street_prefixes_.Clear();
  const int kind = slot + kStreetKind;
  const uint32_t n = LiveCount(kind);
  const std::string path = main_ + kNameIndexFiles[slot];
  if (env_->FileSize(path) < static_cast<int64_t>(n) * (names_[slot]->words() ? 2 : 4)) return false;
  if (n == 0) return true;
  if (names_[slot]->Load(path, n) != 1) return false;
  std::vector<bool> seen;
  try {
    seen.assign(static_cast<size_t>(header_.LastID[kind]) + 1, false);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t id = names_[slot]->Get(i);
    if (id == 0 || id > header_.LastID[kind] || seen[id] || table(kind).Exists(id) == 0) return false;
    seen[id] = true;
  }
  return true;
}

// ---- Save ------------------------------------------------------------------------------

std::vector<std::string> CNetDB::NetworkFileNames() {
  std::vector<std::string> names = {kHeaderFile, kHyperLinkFile, kTownStreetFile, kMegaIndexFile};
  for (const char* name : kDeletionListFiles) names.push_back(name);
  for (const char* name : kNameIndexFiles) names.push_back(name);
  for (int t = 0; t < kNetTables; ++t) {
    CNetTable& tb = table(t);
    const BlockStoreDefinition& def = tb.definition();
    names.push_back(def.DefinitionFileName());
    for (uint32_t n = 0; n < def.BlocksNum; ++n) names.push_back(tb.DataBlockName(static_cast<uint16_t>(n)));
    for (uint32_t n = 0; n < def.IDBlocksNum; ++n) names.push_back(tb.IDBlockName(static_cast<uint16_t>(n)));
  }
  const BlockStoreDefinition& nodes = nodes_.definition();
  if (FileNameMask mask; mask.Parse(nodes.FileMask + "ndx")) {
    const uint32_t files = (nodes_.ListKeyCount() + ListIndex::kKeysPerFile - 1) / ListIndex::kKeysPerFile;
    for (uint32_t f = 0; f < files; ++f) names.push_back(mask.Format(static_cast<uint16_t>(f)));
  }
  names.push_back(nodes.DefnFile + "ndh");
  return names;
}

void CNetDB::NoteNetworkFiles() {
  own_writes_.Watch(main_);
  const std::vector<std::string> names = NetworkFileNames();
  // Links first: making one moves the file's status-change time.
  kept_files_.Keep(main_, temp_ + kKeptFilesFolder, names);
  noted_files_ = NetworkFileIdentities::Take(env_, main_, names);
  told_changes_.clear();
}

std::vector<std::string> CNetDB::FilesChangedOutside() {
  return noted_files_.ChangesNow(env_, main_, NetworkFileNames(), own_writes_.written()).All();
}

void CNetDB::AcceptFilesOnDisk() {
  const std::vector<std::string> told = FilesChangedOutside();
  told_changes_.insert(told.begin(), told.end());
}

// The kept version of every file another program renamed over or removed
// is staged and committed in place of what is there now, under a marker of
// its own: the main folder then holds the network as last read or saved,
// whole, and the save goes on from it. A file written in place left nothing
// to write back.
int CNetDB::WriteBackKeptFiles(const NetworkFileChanges& changes) {
  not_written_over_ = changes.rewritten;
  std::vector<std::string> back, appeared;
  for (const std::string& name : changes.replaced) {
    if (noted_files_.WasMissing(name)) {
      appeared.push_back(name);
    } else if (kept_files_.PathOf(name).empty() || !noted_files_.HoldsTaken(env_, name, kept_files_.PathOf(name))) {
      // Nothing kept, or what was kept was written in place before the
      // rename over it.
      not_written_over_.push_back(name);
    } else {
      back.push_back(name);
    }
  }
  if (!not_written_over_.empty()) {
    std::sort(not_written_over_.begin(), not_written_over_.end());
    return DBERR_CANNOT_WRITE_OVER;
  }
  disk_watch_.Reset();
  for (const std::string& name : back) {
    if (!CopyWholeFile(env_, kept_files_.PathOf(name), temp_ + name)) return SaveFailure();
  }
  // Read handles opened on what another program put at these names go.
  for (const std::string& name : back) BlockFileHandles::Default()->Forget(main_ + name);
  if (!back.empty() && CommitFiles(env_, {main_, temp_, backup_}, back, kKeptFilesMarker, nullptr) != 0)
    return DBERR_WRITE;
  // A file where the network had none is not the network's: it goes aside.
  for (const std::string& name : appeared) {
    BlockFileHandles::Default()->Forget(main_ + name);
    if (backup_.empty() ? !env_->RemoveFile(main_ + name) : !env_->RenameFile(main_ + name, backup_ + name))
      return DBERR_WRITE;
  }
  NoteNetworkFiles();
  return DBERR_OK;
}

// Stages everything in the temporary folder. A failure is a full disk only
// when the disk said so: an unwritable folder or a damaged disk is a write
// error, which no freeing of space would mend.
int CNetDB::SaveFirstPhase(uint32_t flags) {
  if (flags & SAVE_HEADER) {
    if (WriteHeader() != DBERR_OK) return SaveFailure();
  }
  for (int t = 0; t < kNetKinds; ++t) {
    if ((flags & (1u << t)) && table(t).StageSave() != 0) return SaveFailure();
  }
  if ((flags & SAVE_NODE_LISTS) && nodes_.FlushLists() != 0) return SaveFailure();
  for (int k = 0; k < kNetKinds; ++k) {
    if (deletion_[k]->Save(temp_ + kDeletionListFiles[k], header_.TotDel[k]) != 1) return SaveFailure();
  }
  for (int s = 0; s < 7; ++s) {
    if (!(flags & (SAVE_STREET_INDEX << s))) continue;
    Status(kIdsStagingTable, "Archiviazione temporanea di %s", kNameIndexFiles[s]);
    if (names_[s]->Save(temp_ + kNameIndexFiles[s], LiveCount(s + kStreetKind)) != 1) return SaveFailure();
  }
  return DBERR_OK;
}

// Names (in the temporary folder) that phase 2 moves into the main folder.
std::vector<std::string> CNetDB::StagedNames(uint32_t flags) {
  std::vector<std::string> names;
  auto add_if_staged = [&](const std::string& name) {
    if (env_->FileExists(temp_ + name)) names.push_back(name);
  };
  for (int t = 0; t < kNetKinds; ++t) {
    if (!(flags & (1u << t))) continue;
    CNetTable& tb = table(t);
    const BlockStoreDefinition& def = tb.definition();
    for (uint32_t n = 0; n < def.BlocksNum; ++n) add_if_staged(tb.DataBlockName(static_cast<uint16_t>(n)));
    for (uint32_t n = 0; n < def.IDBlocksNum; ++n) add_if_staged(tb.IDBlockName(static_cast<uint16_t>(n)));
    add_if_staged(def.DefinitionFileName());
  }
  if (flags & (SAVE_NODES | SAVE_NODE_LISTS)) {
    const BlockStoreDefinition& def = nodes_.definition();
    FileNameMask mask;
    if (mask.Parse(def.FileMask + "ndx")) {
      uint32_t files = (nodes_.ListKeyCount() + ListIndex::kKeysPerFile - 1) / ListIndex::kKeysPerFile;
      for (uint32_t f = 0; f < files; ++f) add_if_staged(mask.Format(static_cast<uint16_t>(f)));
    }
    add_if_staged(def.DefnFile + "ndh");
  }
  if (flags & SAVE_HEADER) names.push_back(kHeaderFile);
  for (const char* name : kDeletionListFiles) names.push_back(name);
  for (int s = 0; s < 7; ++s) {
    if (flags & (SAVE_STREET_INDEX << s)) names.push_back(kNameIndexFiles[s]);
  }
  return names;
}

int CNetDB::SaveSecondPhase(uint32_t flags, const std::vector<std::string>& journal) {
  // 1. The tables, each committed as a whole by the store; a failed commit
  //    is rolled back by the store and tried once more.
  for (int t = 0; t < kNetKinds; ++t) {
    if (!(flags & (1u << t))) continue;
    if (table(t).CommitSave() != 0) table(t).CommitSave();
  }
  // 2. The node grid lists.
  if (flags & SAVE_NODE_LISTS) {
    if (nodes_.SaveListIndex() != 0) nodes_.SaveListIndex();
  }
  // 3-5. The backup folder receives copies of the header and the deletion
  //      lists being replaced (copies, so the main folder never lacks one).
  Status(res::kStrBackingUpOtherInformation, "Copia di riserva delle altre informazioni");
  auto keep_backup = [&](const char* name) {
    env_->RemoveFile(backup_ + name);
    env_->CopyFile(main_ + name, backup_ + name);
  };
  if (flags & SAVE_HEADER) keep_backup(kHeaderFile);
  for (const char* name : kDeletionListFiles) keep_backup(name);
  // 6-8. The new header, deletion lists and name indexes replace the old
  //      ones by rename (the name indexes keep no backup).
  Status(res::kStrStoringOtherInformation, "Archiviazione delle altre informazioni");
  auto move_in = [&](const std::string& name) {
    if (env_->FileExists(temp_ + name) && !env_->RenameOver(temp_ + name, main_ + name)) {
      env_->RenameOver(temp_ + name, main_ + name);
    }
  };
  if (flags & SAVE_HEADER) move_in(kHeaderFile);
  for (const char* name : kDeletionListFiles) move_in(name);
  for (int s = 0; s < 7; ++s) {
    if (flags & (SAVE_STREET_INDEX << s)) move_in(kNameIndexFiles[s]);
  }
  // Everything the journal names must have left the temporary folder; a
  // link planted there was never the save's.
  for (const std::string& name : journal) {
    if (env_->Open(temp_ + name, OpenMode::kReadOwn)) return DBERR_WRITE;
  }
  // The moves reach the disk before the journal that would redo them goes.
  if ((!backup_.empty() && !env_->SyncDir(backup_)) || !env_->SyncDir(main_)) return DBERR_WRITE;
  return DBERR_OK;
}

int CNetDB::Save(uint32_t flags) {
  if (!open_) return DBERR_NOT_OPEN;
  flags &= SAVE_ALL;
  // A folder moved away or on a medium taken out: nothing is made in its
  // place, and the edits stay to be saved where it is back.
  if (!env_->IsDirectory(main_)) return DBERR_FOLDER_GONE;
  // Files of another copy saved over would leave the network half one copy,
  // half the other: nothing is written and the edits stay to be kept until
  // the person, told, saves over them.
  const NetworkFileChanges changes =
      noted_files_.ChangesNow(env_, main_, NetworkFileNames(), own_writes_.written());
  if (!changes.empty()) {
    const std::vector<std::string> changed = changes.All();
    if (!std::includes(told_changes_.begin(), told_changes_.end(), changed.begin(), changed.end()))
      return DBERR_CHANGED_OUTSIDE;
    const int rc = WriteBackKeptFiles(changes);
    if (rc != DBERR_OK) return rc;
  }
  disk_watch_.Reset();
  int rc = SaveFirstPhase(flags);
  if (rc != DBERR_OK) return rc;

  std::vector<std::string> names = StagedNames(flags);
  std::string journal = std::string(kJournalMagic) + "\r\n";
  for (int t = 0; t < kNetKinds; ++t) {
    if (flags & (1u << t)) journal += "T " + table(t).definition().DefinitionFileName() + "\r\n";
  }
  for (const std::string& name : names) journal += "F " + name + "\r\n";
  if (!env_->ReplaceFileContents(main_ + kSaveJournalFile, journal, {}, FileKind::kWork)) return SaveFailure();

  rc = SaveSecondPhase(flags, names);
  if (rc != DBERR_OK) return rc;  // the journal stays for the next open
  env_->RemoveFile(main_ + kSaveJournalFile);
  NoteNetworkFiles();

  for (int t = 0; t < kNetKinds; ++t) {
    if (flags & (1u << t)) table(t).set_changed(false);
  }
  modified_ &= ~(flags & ~0x3FFu);

  char date[128];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(date, sizeof date, "%B %d, %Y, %H:%M:%S", &local);
  WriteProfileString(profile_path_.empty() ? ApplicationProfilePath() : profile_path_, "LAST MODIFIES", "Database",
                     date);
  return DBERR_OK;
}

// Completes a save whose second phase did not finish: every file the
// journal names that is still in the temporary folder moves into the main
// folder. A commit of a table (or of the node lists) that was cut short is
// first rolled back with its staged files put back into the temporary
// folder, so that the moves complete it: undone without them, the files it
// had moved in would be lost and the rest moved in after, half old, half new.
int CNetDB::CompletePendingSave() {
  std::string text;
  if (!env_->ReadFileToString(main_ + kSaveJournalFile, &text, FileKind::kWork)) {
    // A link or a FIFO at the name is no journal of this program's.
    return NoOwnFileThere(errno) ? DBERR_OK : DBERR_READ;
  }
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    std::string line = text.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
    pos = eol == std::string::npos ? text.size() : eol + 1;
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  if (lines.empty() || lines[0] != kJournalMagic) {
    env_->RemoveFile(main_ + kSaveJournalFile);  // not ours to act on
    return DBERR_OK;
  }
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.size() < 3 || line[1] != ' ') return DBERR_READ;
    std::string name = line.substr(2);
    if (name.find('/') != std::string::npos || name == "." || name == "..") return DBERR_READ;
    if (!RecoverCommit(env_, {main_, temp_, backup_}, CBlockStore::CommitMarkerName(name), /*keep_staged=*/true))
      return DBERR_READ;
  }
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i][0] != 'F') continue;
    std::string name = lines[i].substr(2);
    if (env_->FileExists(temp_ + name) && !env_->RenameOver(temp_ + name, main_ + name)) return DBERR_READ;
  }
  env_->RemoveFile(main_ + kSaveJournalFile);
  return DBERR_OK;
}

}  // namespace tebin
