// CNetDB: the road network of one map set. It owns the eleven record tables,
// the ten deletion lists and seven name indexes, the header (`DBData` from
// "db.dat"), the hyperlinks to other open networks, the town-street list and
// the mega index, the timing parameters and the three folders it works in.
//
// Lifecycle: construct -> Open(folders, budgets) -> read and change records
// by id -> Save(flags) any number of times -> Close. Changes stay in the
// tables' caches and the id lists until Save; Close drops unsaved changes
// (and always rewrites "hyplinks.dat").
//
// Every operation reports a DBERR_* result code (db/result_codes.h); nothing
// here shows a message. The caller shows codes through its error box and
// supplies the status/progress functions and the trace sink.
//
// Saving is two-phase. Phase 1 writes everything into the temporary folder
// (main and backup folders untouched; a failure there returns
// DBERR_FULL_DISK and leaves the network open and modified). Phase 2 records
// what it is about to move in a journal ("netsave.jnl") in the main folder,
// then moves the files into place; a move that fails is retried, and what
// still cannot be moved is reported as DBERR_WRITE, with the journal left
// for the next Open to complete. So after any single failed file operation
// the folder reopens as either the old or the new network.
//
// One thread. Tables hand out views into their caches; see block_store.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/arrays/global_array.h"
#include "netdb/db/db_data.h"
#include "netdb/db/derived_files.h"
#include "netdb/db/name_index.h"
#include "netdb/db/net_params.h"
#include "netdb/db/network_files.h"
#include "netdb/db/result_codes.h"
#include "netdb/tables/graph_tables.h"
#include "netdb/tables/records.h"
#include "netdb/tables/zone_tables.h"
#include "tebin/core/disk_full_watch.h"
#include "tebin/core/folder_lock.h"

namespace tebin {

class Env;
class CNetDBList;

// Progress functions; any may be empty.
struct NetProgressCallbacks {
  std::function<void(const std::string&)> status;
  std::function<void(int32_t range, const std::string&)> begin;
  std::function<void(int32_t position, const std::string&)> step;
  std::function<void()> end;
};

// The chain of zones above an element, 0 where there is none.
struct ZoneChain {
  uint32_t borough = 0;
  uint32_t town = 0;
  uint16_t shire = 0;
  uint16_t county = 0;
  uint16_t state = 0;
  uint16_t nation = 0;
};

// Where the last nearest-segment search met the segment: the distance from
// the searched position (coordinate units, plane geometry) and the point.
struct SnapResult {
  double distance = 0;
  double lon = 0;
  double lat = 0;
};

// Save flags: bits 0-9 the tables (1 << NetKind), then these.
enum NetSaveFlags : uint32_t {
  SAVE_NODES = 0x1,
  SAVE_SEGMENTS = 0x2,
  SAVE_SEGPOINTS = 0x4,
  SAVE_STREETS = 0x8,
  SAVE_BOROUGHS = 0x10,
  SAVE_TOWNS = 0x20,
  SAVE_SHIRES = 0x40,
  SAVE_COUNTIES = 0x80,
  SAVE_STATES = 0x100,
  SAVE_NATIONS = 0x200,
  SAVE_HEADER = 0x400,
  SAVE_NODE_LISTS = 0x800,
  SAVE_STREET_INDEX = 0x1000,
  SAVE_BOROUGH_INDEX = 0x2000,
  SAVE_TOWN_INDEX = 0x4000,
  SAVE_SHIRE_INDEX = 0x8000,
  SAVE_COUNTY_INDEX = 0x10000,
  SAVE_STATE_INDEX = 0x20000,
  SAVE_NATION_INDEX = 0x40000,
  SAVE_ALL = 0x7FFFF,
};

// Name index kinds of the upkeep operations: the table flag bits.
enum NameIndexKind : uint32_t {
  NAME_STREETS = 8,
  NAME_BOROUGHS = 16,
  NAME_TOWNS = 32,
  NAME_SHIRES = 64,
  NAME_COUNTIES = 128,
  NAME_STATES = 256,
  NAME_NATIONS = 512,
};

// Files of the network folder.
extern const char* const kDeletionListFiles[kNetKinds];
extern const char* const kNameIndexFiles[7];
constexpr const char* kHeaderFile = "db.dat";
constexpr const char* kHyperLinkFile = "hyplinks.dat";
constexpr const char* kTownStreetFile = "townstre.dat";
constexpr const char* kMegaIndexFile = "mega.ndx";
constexpr const char* kSaveJournalFile = "netsave.jnl";
// Marks a folder as a network's temporary folder; names its main folder.
constexpr const char* kTempFolderMarker = "netdb.tmp";
// The folder, inside the temporary folder, of the links to the network's
// files as last read or saved, and the marker of their commit back.
constexpr const char* kKeptFilesFolder = "Kept/";
constexpr const char* kKeptFilesMarker = "kept.cmt";

// An id list of 32- or 16-bit entries (deletion list or name index).
class IdList {
 public:
  IdList(bool words, uint16_t growth, Env* env);
  bool words() const { return words_; }
  uint32_t length() const;
  uint32_t Get(uint32_t i) const;
  void Set(uint32_t i, uint32_t v);
  int SetSize(uint32_t n);
  int Load(const std::string& path, uint32_t count);
  int Save(const std::string& path, uint32_t count) const;
  void set_folder(const std::string& folder);
  // Memory released, size 0, growth step 100.
  void Empty();
  uint32_t* dwords() { return d_ ? d_->data() : nullptr; }
  uint16_t* words_data() { return w_ ? w_->data() : nullptr; }

 private:
  bool words_;
  uint16_t growth_;
  Env* env_;
  std::string folder_;
  std::unique_ptr<CGlobalDWordArray> d_;
  std::unique_ptr<CGlobalWordArray> w_;
};

class CNetDB {
 public:
  // `env` (not owned, must outlive the object) defaults to Env::Default().
  explicit CNetDB(Env* env = nullptr);
  ~CNetDB();
  CNetDB(const CNetDB&) = delete;
  CNetDB& operator=(const CNetDB&) = delete;

  // ---- Open, close, save (net_db.cc) ---------------------------------------
  // Budgets are indexed by table number 0-9 (bytes); the boundary points
  // use those of table 2. Result 0, DBERR_ALREADY_OPEN, DBERR_NOT_FOUND,
  // DBERR_READ, DBERR_NO_MEMORY, DBERR_OLD_VERSION or DBERR_BAD_TEMP_FOLDER.
  // DBERR_ALREADY_OPEN also when another network object, in this process or
  // another, holds the main folder: the folder is held from open to close.
  // `main_lock` is the main folder's lock when the caller took it already
  // (a second lock in one process would find the caller's in the way); one
  // that does not guard the main folder is let go and the folder locked
  // afresh.
  int Open(const std::string& main_folder, const std::string& temp_folder, const std::string& backup_folder,
           const std::array<uint32_t, kNetKinds>& start_budgets, const std::array<uint32_t, kNetKinds>& max_budgets,
           FolderLock main_lock = {});
  // After a failed Open: the file of the network it could not use (missing,
  // unreadable or damaged), empty when the failure was no one file's.
  const std::string& open_failed_file() const { return open_failed_file_; }
  // 0, or DBERR_NOTHING_OPEN.
  int Close();
  // 0, DBERR_NOT_OPEN, DBERR_CHANGED_OUTSIDE (another program changed the
  // network's files since they were read or last saved: nothing written,
  // the edits kept), DBERR_CANNOT_WRITE_OVER (told of the changes, the
  // person saves over them, but files written in place, or gone with
  // nothing kept of them, cannot be written back: nothing written, the
  // edits kept), DBERR_FOLDER_GONE (the main folder is not there:
  // nothing written or made), DBERR_FULL_DISK (the disk or quota was full
  // before anything replaced the network's files) or DBERR_WRITE (any other
  // failure).
  int Save(uint32_t flags = SAVE_ALL);
  // Names of the network's files another program changed since the network
  // read them or last saved them (a file only re-dated is no change), in
  // name order.
  std::vector<std::string> FilesChangedOutside();
  // The person was told of the files changed outside: the next save puts
  // the network's files as they were read or last saved back in place of
  // those, then saves. A file changed after this is told again.
  void AcceptFilesOnDisk();
  // After DBERR_CANNOT_WRITE_OVER: the files that could not be written
  // back, in name order.
  const std::vector<std::string>& FilesNotWrittenOver() const { return not_written_over_; }
  // Empty path: db.dat of the main folder; no header: the object's own.
  int ReadHeader(const std::string& path = {}, DBData* header = nullptr);
  // Empty path: db.dat of the temporary folder.
  int WriteHeader(const std::string& path = {}, const DBData* header = nullptr);
  void SetProgressCallbacks(NetProgressCallbacks callbacks);
  void SetTraceLevel(uint8_t level);
  // Receives the header text at open when the trace level is not 0.
  void SetTraceSink(std::function<void(const std::string&)> sink) { trace_sink_ = std::move(sink); }
  // Where Save records the date (default: the application profile).
  void SetProfilePath(std::string path) { profile_path_ = std::move(path); }
  // Empties the temporary folder; see net_db.cc for what it refuses.
  int ClearTempFolder();

  bool is_open() const { return open_; }
  // Bits of the parts changed since open or the last successful save of
  // them (the save flags); a failed save clears nothing.
  uint32_t ModifiedFlags() const;
  bool IsModified() const { return ModifiedFlags() != 0; }
  // Set when the open rebuilt the name indexes or the node grid.
  bool indexes_rebuilt() const { return indexes_rebuilt_; }
  void clear_indexes_rebuilt() { indexes_rebuilt_ = false; }

  // ---- Header, parameters --------------------------------------------------
  uint16_t network_id() const { return network_id_; }
  const DBData& header() const { return header_; }
  DBData& mutable_header() {
    modified_ |= SAVE_HEADER;
    ++header_changes_;
    return header_;
  }
  // Grows with every change of a record, a list or the header and with
  // every open and close: what was read at one count holds while it stays.
  uint64_t change_count() const;
  // The timing parameters (db/net_params.h); the caller that reads the
  // network's parameter files replaces them after the open.
  NetTiming& timing() { return timing_; }
  const NetTiming& timing() const { return timing_; }
  uint8_t time_rows() const { return time_rows_; }
  uint8_t time_columns() const { return time_columns_; }
  const std::string& main_folder() const { return main_; }
  const std::string& temp_folder() const { return temp_; }
  const std::string& backup_folder() const { return backup_; }
  // The zone mode byte (0-2): at 2 the zone display also marks the nodes
  // that satisfy the zone conditions. Nothing in the network's files holds
  // it; 0 until set.
  uint8_t zone_mode() const { return zone_mode_; }
  void set_zone_mode(uint8_t mode) { zone_mode_ = mode; }
  bool record_deletions() const { return record_deletions_; }
  void set_record_deletions(bool on) { record_deletions_ = on; }
  uint8_t trace_level() const { return trace_level_; }

  // ---- Tables (direct access for the single-field getters and setters) -------
  CNodeTable& nodes() { return nodes_; }
  CSegmentTable& segments() { return segments_; }
  CSegPointTable& points() { return points_; }
  CStreetTable& streets() { return streets_; }
  CBoroughTable& boroughs() { return boroughs_; }
  CTownTable& towns() { return towns_; }
  CShireTable& shires() { return shires_; }
  CCountyTable& counties() { return counties_; }
  CStateTable& states() { return states_; }
  CNationTable& nations() { return nations_; }
  CBoundaryPointTable& boundary_points() { return boundary_; }
  CNetTable& table(int number);
  // What the tables know of their block files that cannot be read or
  // written; count() grows with every failed read, so a caller that copied
  // records while it stayed knows they are what the files hold.
  BlockFileFailures& file_failures() { return file_failures_; }
  const BlockFileFailures& file_failures() const { return file_failures_; }
  uint64_t read_failure_count() const { return file_failures_.count(); }

  // ---- Counts and highest ids (records.cc) -----------------------------------
  int GetNodeCount(uint32_t* n) const { return LiveCount32(kNodeKind, n); }
  int GetSegmentCount(uint32_t* n) const { return LiveCount32(kSegmentKind, n); }
  int GetStreetCount(uint32_t* n) const { return LiveCount32(kStreetKind, n); }
  int GetBoroughCount(uint32_t* n) const { return LiveCount32(kBoroughKind, n); }
  int GetTownCount(uint32_t* n) const { return LiveCount32(kTownKind, n); }
  int GetShireCount(uint16_t* n) const { return LiveCount16(kShireKind, n); }
  int GetCountyCount(uint16_t* n) const { return LiveCount16(kCountyKind, n); }
  int GetStateCount(uint16_t* n) const { return LiveCount16(kStateKind, n); }
  int GetNationCount(uint16_t* n) const { return LiveCount16(kNationKind, n); }
  int GetLastNodeId(uint32_t* n) const { return LastId32(kNodeKind, n); }
  int GetLastSegmentId(uint32_t* n) const { return LastId32(kSegmentKind, n); }
  int GetLastBoroughId(uint32_t* n) const { return LastId32(kBoroughKind, n); }
  int GetLastTownId(uint32_t* n) const { return LastId32(kTownKind, n); }
  int GetLastShireId(uint16_t* n) const { return LastId16(kShireKind, n); }
  int GetLastCountyId(uint16_t* n) const { return LastId16(kCountyKind, n); }
  int GetLastStateId(uint16_t* n) const { return LastId16(kStateKind, n); }
  int GetLastNationId(uint16_t* n) const { return LastId16(kNationKind, n); }
  // Live count of a kind (LastID - TotDel), whatever its width.
  uint32_t LiveCount(int kind) const { return header_.LastID[kind] - header_.TotDel[kind]; }
  uint32_t LastId(int kind) const { return header_.LastID[kind]; }
  uint32_t TotDel(int kind) const { return header_.TotDel[kind]; }

  // ---- Reading records -----------------------------------------------------------
  int GetNode(uint32_t id, NodeRecord* r);
  int GetSegment(uint32_t id, SegmentRecord* r);
  int GetSegPoint(uint32_t id, SegPointRecord* r);
  int GetStreet(uint32_t id, StreetRecord* r);
  int GetBorough(uint32_t id, BoroughRecord* r);
  int GetTown(uint32_t id, TownRecord* r);
  int GetShire(uint32_t id, ShireRecord* r);
  int GetCounty(uint32_t id, CountyRecord* r);
  int GetState(uint32_t id, StateRecord* r);
  int GetNation(uint32_t id, NationRecord* r);

  // ---- Id tests ------------------------------------------------------------------
  bool IsValidNodeId(uint32_t id) { return IsLiveId(kNodeKind, id); }
  bool IsValidSegmentId(uint32_t id) { return IsLiveId(kSegmentKind, id); }
  bool IsValidStreetId(uint32_t id) { return IsLiveId(kStreetKind, id); }
  bool IsValidBoroughId(uint32_t id) { return IsLiveId(kBoroughKind, id); }
  bool IsValidTownId(uint32_t id) { return IsLiveId(kTownKind, id); }
  bool IsValidShireId(uint32_t id) { return IsLiveId(kShireKind, id); }
  bool IsValidCountyId(uint32_t id) { return IsLiveId(kCountyKind, id); }
  bool IsValidStateId(uint32_t id) { return IsLiveId(kStateKind, id); }
  bool IsValidNationId(uint32_t id) { return IsLiveId(kNationKind, id); }
  // Range only (1..LastID); the record may have been deleted.
  bool IsValidSegPointId(uint32_t id) const { return id >= 1 && id <= header_.LastID[kSegPointKind]; }
  bool IsValidZoneRef(ZoneRef ref);
  // 1 <= id <= LastID and the record exists (16-bit kinds: low 16 bits).
  bool IsLiveId(int kind, uint32_t id);

  // ---- Id allocation ---------------------------------------------------------------
  // 0 when the kind has no id left (its LastID is at the width's limit).
  uint32_t NewNodeId();
  uint32_t NewSegmentId() { return NewId(kSegmentKind); }
  uint32_t NewSegPointId() { return NewId(kSegPointKind); }
  uint32_t NewStreetId() { return NewId(kStreetKind); }
  uint32_t NewBoroughId() { return NewId(kBoroughKind); }
  uint32_t NewTownId() { return NewId(kTownKind); }
  uint16_t NewShireId() { return static_cast<uint16_t>(NewId(kShireKind)); }
  uint16_t NewCountyId() { return static_cast<uint16_t>(NewId(kCountyKind)); }
  uint16_t NewStateId() { return static_cast<uint16_t>(NewId(kStateKind)); }
  uint16_t NewNationId() { return static_cast<uint16_t>(NewId(kNationKind)); }
  uint32_t NewId(int kind);
  // Makes room in the kind's deletion list for one more id. 0 or
  // DBERR_NO_MEMORY. Every delete calls it before it changes anything.
  int ReserveDeletion(int kind);
  // Records a deleted id (after ReserveDeletion succeeded).
  void RecordDeletedId(int kind, uint32_t id);
  // Entry i of a deletion list (0 <= i < TotDel).
  uint32_t DeletedId(int kind, uint32_t i) const { return deletion_[kind]->Get(i); }
  // Gives back an id that NewId handed out and no record holds. One taken
  // from the deletion list goes back on top of it, written again since a
  // deletion made after the hand-out may have used its place; a fresh one
  // lowers LastID when it is LastID. Several hand-outs are undone newest
  // first, each with TotDel as it was right after that hand-out.
  void UndoNewId(int kind, uint32_t id, bool from_deletion_list);
  // Whether the latest NewId took its id from the deletion list.
  bool last_id_from_list() const { return last_id_from_list_; }

  // ---- Validation ---------------------------------------------------------------------
  int ValidateNode(const NodeRecord& r, bool check_id, bool check_segments);
  int ValidateSegment(const SegmentRecord& r, bool check_id, bool check_nodes);
  int ValidateSegPoint(const SegPointRecord& r, bool check_id, bool check_next);
  int ValidateStreet(const StreetRecord& r, bool check_id, bool* name_changed = nullptr);
  int ValidateBorough(const BoroughRecord& r, bool check_id, bool* name_changed = nullptr);
  int ValidateTown(const TownRecord& r, bool check_id, bool* name_changed = nullptr);
  int ValidateShire(const ShireRecord& r, bool check_id, bool* name_changed = nullptr);
  int ValidateCounty(const CountyRecord& r, bool check_id, bool* name_changed = nullptr);
  int ValidateState(const StateRecord& r, bool check_id, bool* name_changed = nullptr);
  int ValidateNation(const NationRecord& r, bool check_id, bool* name_changed = nullptr);

  // ---- Add, modify, delete of points, streets and zones ---------------------------------
  int AddSegPoint(SegPointRecord* r);
  int ModifySegPoint(const SegPointRecord& r);
  // With `chain`, the rest of the chain from the point on goes too. An id
  // without a record (already deleted) gives DBERR_USED_BY_SEGMENT; a chain
  // that loops or runs past LastID stops with DBERR_BAD_POINT_ID after
  // deleting what it had reached.
  int DeleteSegPoint(uint32_t id, bool chain);
  int AddStreet(StreetRecord* r);
  int ModifyStreet(const StreetRecord& r);
  int DeleteStreet(uint32_t id, bool check);
  int AddBorough(BoroughRecord* r);
  int ModifyBorough(const BoroughRecord& r);
  int DeleteBorough(uint32_t id, bool check);
  int AddTown(TownRecord* r);
  int ModifyTown(const TownRecord& r);
  int DeleteTown(uint32_t id, bool check);
  int AddShire(ShireRecord* r);
  int ModifyShire(const ShireRecord& r);
  int DeleteShire(uint32_t id, bool check);
  int AddCounty(CountyRecord* r);
  int ModifyCounty(const CountyRecord& r);
  int DeleteCounty(uint32_t id, bool check);
  int AddState(StateRecord* r);
  int ModifyState(const StateRecord& r);
  int DeleteState(uint32_t id, bool check);
  int AddNation(NationRecord* r);
  int ModifyNation(const NationRecord& r);
  int DeleteNation(uint32_t id, bool check);
  bool IsStreetUsed(uint32_t street);
  bool IsZoneUsed(uint32_t type, uint32_t id);

  // The shape points of a segment in chain order; false (with what was
  // read) when the chain names a missing point or is longer than the shape
  // points' LastID (a loop).
  bool GetSegmentPoints(uint32_t segment, std::vector<SegPointRecord>* points);

  // ---- Name searches -----------------------------------------------------------------------
  int SearchStreetIndex(const std::string& name, int type, uint32_t* id, bool exact);
  // Boroughs and towns are indexed by their name and their parent's name
  // (the borough's town, the town's shire); these take the parent's id.
  int SearchBoroughIndex(const std::string& name, uint32_t town, uint32_t* id, bool exact);
  int SearchTownIndex(const std::string& name, uint16_t shire, uint32_t* id, bool exact);
  // The same with the parent's name; in prefix mode a parent name also
  // matches the names it begins.
  int SearchBoroughIndexByTownName(const std::string& name, const std::string& town, uint32_t* id, bool exact);
  int SearchTownIndexByShireName(const std::string& name, const std::string& shire, uint32_t* id, bool exact);
  int SearchShireIndex(const std::string& name, uint16_t* id, bool exact);
  int SearchCountyIndex(const std::string& name, uint16_t* id, bool exact);
  int SearchStateIndex(const std::string& name, uint16_t* id, bool exact);
  int SearchNationIndex(const std::string& name, uint16_t* id, bool exact);

  // ---- Name indexes (name_indexes.cc) ----------------------------------------------------
  // Kind: NAME_STREETS..NAME_NATIONS. The id must already be counted live.
  // 0 or DBERR_NO_MEMORY (the index could not grow; nothing changed).
  int InsertInNameIndex(uint32_t kind, uint32_t id);
  void RemoveFromNameIndex(uint32_t kind, uint32_t id, bool modifying);
  // Grows the index of `kind` so that one more entry fits.
  int ReserveNameIndex(uint32_t kind);
  // Rebuilds all seven from the tables. 0 or DBERR_NO_MEMORY.
  int RebuildNameIndexes();
  // Entry i of a name index (0 <= i < live count) and the last insert position.
  uint32_t NameIndexEntry(uint32_t kind, uint32_t i) const;
  uint32_t LastInsertPosition(uint32_t kind) const { return last_insert_[IndexSlot(kind)]; }
  // Keys as the indexes order them.
  StreetKey StreetKeyOf(uint32_t street);
  NamePair BoroughKeyOf(uint32_t borough);
  NamePair TownKeyOf(uint32_t town);

  // ---- Derived data (derived.cc) -------------------------------------------------------------
  void ReadTownStreets();
  void ReadMegaIndex();
  const std::vector<uint32_t>& town_streets() const { return town_streets_; }
  const std::vector<MegaEntry>& mega_index() const { return mega_; }
  uint32_t ScanTownsByName(const std::string& name);
  // Names an entry of the mega index (code, second word) as its sort key;
  // the zone namer of the enumerator part supplies it.
  using MegaNamer = std::function<NameKey(uint32_t code, uint32_t second)>;
  // Builds the mega index from the segments (one entry per zone that some
  // segment reaches, and per street of a town), sorts it by the namer's
  // keys and writes "mega.ndx". Zones that no segment reaches get no entry
  // and are listed in `unreached` (ZoneRefs, when given) for the caller to
  // report. 0, DBERR_NO_MEMORY (index emptied) or DBERR_WRITE.
  int BuildMegaIndex(const MegaNamer& namer, std::vector<ZoneRef>* unreached = nullptr);
  // Each town's position becomes the running mean of the midpoints of its
  // segments (only towns of level 3 count segments lying in boroughs).
  // False when the counters cannot be had (nothing changed).
  bool RecomputeTownCentres();
  std::string HeaderText(const DBData& header) const { return DBDataText(header); }
  void ShowHeader(const DBData& header);
  int GetZonePosition(ZoneRef ref, int32_t* lon, int32_t* lat);
  void GetStandardZoneName(std::string* name) const { *name = header_.StandardZoneName; }

  // ---- Hyperlinks (hyperlinks.cc) -------------------------------------------------------------
  int ReadHyperLinks();
  int WriteHyperLinks();
  void RefreshHyperLinks(CNetDBList& registry);
  int AddHyperLink(const HyperLink& link);
  std::vector<HyperLink>& hyperlinks() { return hyperlinks_; }

  // ---- Node grid (grid.cc; the parts the open and the hyperlinks need) -------------------------
  uint16_t GetCellCount() const { return cell_count_; }
  uint16_t GetCellIndex(int32_t lon, int32_t lat) const;
  void GetCellsInRect(int32_t west, int32_t north, int32_t east, int32_t south, std::vector<uint16_t>* cells) const;
  void GetCellsNear(int32_t lon, int32_t lat, std::vector<uint16_t>* cells) const;
  // Highest level among the node's segments (Priority when the segment
  // table defines it, else the road level).
  int NodeLevel(uint32_t node);
  int RefreshNodeCell(uint32_t node, const int32_t* old_lon = nullptr, const int32_t* old_lat = nullptr);
  int RemoveNodeFromCell(uint32_t node, const int32_t* old_lon = nullptr, const int32_t* old_lat = nullptr);
  // Fills the cell lists from the tables. REQUIRES: every cell list is
  // empty (the open calls it when the stored lists cannot be read; a
  // generator may call it once after writing a new network's records).
  bool BuildNodeIndex();
  uint32_t SetSearchRadius(uint32_t radius) { return search_radius_ = radius; }
  uint32_t search_radius() const { return search_radius_; }
  // The point of the last nearest-segment search that found a segment
  // (spatial/nearest.h); each such search overwrites it.
  const SnapResult& last_snap() const { return last_snap_; }
  void set_last_snap(const SnapResult& snap) { last_snap_ = snap; }
  int FindNearestNode(int32_t lon, int32_t lat, uint32_t* node, uint32_t* segment = nullptr,
                      uint32_t* point = nullptr);
  uint32_t ResolveZones(int start_type, uint32_t id, int level, ZoneChain* chain = nullptr);

  // DBERR_FULL_DISK for the errno of a full disk or quota, DBERR_WRITE for
  // any other failure, 0 for none.
  static int FileErrorCode(int err);

 private:
  int LiveCount32(int kind, uint32_t* n) const;
  int LiveCount16(int kind, uint16_t* n) const;
  int LastId32(int kind, uint32_t* n) const;
  int LastId16(int kind, uint16_t* n) const;
  static int IndexSlot(uint32_t kind);
  static int IndexKindOfTable(int kind);

  void Reset();
  void CloseTables();
  bool SizeIdLists();
  // True when every last id of the header lies within what its table's ID
  // block files can place (plus the one block a new record may add).
  bool HeaderFitsTables();
  void PrepareOpenState();
  // 0, or the code of the first table that failed (DBERR_NO_MEMORY, or
  // DBERR_READ naming its definition file in open_failed_file_).
  int OpenTables(const std::array<uint32_t, kNetKinds>& start, const std::array<uint32_t, kNetKinds>& max);
  // Ends a failed Open: `file` (in the main folder) is the one to name.
  int OpenFailed(int code, const std::string& file);
  int CompletePendingSave();
  bool LoadDeletionList(int kind);
  bool LoadNameIndex(int slot);
  // The files of the main folder the open network reads: its fixed names
  // and the files its tables' definitions name (not every file that looks
  // like one: a synchronisation tool's conflict copy is no one's).
  std::vector<std::string> NetworkFileNames();
  // Notes which version of each network file the main folder holds now.
  void NoteNetworkFiles();
  // Puts the kept versions of the files another program replaced or
  // removed back into the main folder, as one commit. 0,
  // DBERR_CANNOT_WRITE_OVER, DBERR_FULL_DISK or DBERR_WRITE.
  int WriteBackKeptFiles(const NetworkFileChanges& changes);
  int SaveFirstPhase(uint32_t flags);
  // The code of a save step that failed: a full disk only when one was seen.
  int SaveFailure() const { return disk_watch_.disk_full() ? DBERR_FULL_DISK : DBERR_WRITE; }
  int SaveSecondPhase(uint32_t flags, const std::vector<std::string>& journal);
  std::vector<std::string> StagedNames(uint32_t flags);
  void Status(uint32_t string_id, const char* fallback, const std::string& arg = {});
  // The result of a record read: the store's code, and whether a block read
  // failed since the count was `failures_before`.
  int ReadResult(int store_code, uint64_t failures_before) const;
  int ValidateUpperZone(int kind, uint16_t id, const std::string& name, ZoneRef up_zone, uint16_t nation,
                        const GeoRect& rect, int32_t lon, int32_t lat, bool check_id, bool* changed);
  int SearchUpperIndex(int kind, const std::string& name, uint16_t* id, bool exact);
  template <typename Rec, typename Validate, typename Write>
  int AddNamed(int kind, Rec* r, Validate validate, Write write);
  template <typename Rec, typename Validate, typename Write>
  int ModifyNamed(int kind, const Rec& r, Validate validate, Write write);
  int DeleteNamed(int kind, uint32_t id, bool check, bool used);
  void RemoveFromNameIndexN(int slot, uint32_t id, uint32_t count);
  // Makes the in-memory prefixes of the street index from the records
  // (left empty when memory runs out: searches then read every step).
  void BuildStreetPrefixes();

  // Every file call of the network goes through the watch, so that a failed
  // save can tell a full disk from another write error, and through the
  // note of its own writes, which are no one else's changes.
  DiskFullWatch disk_watch_;
  OwnWritesEnv own_writes_;
  Env* env_;
  NetworkFileIdentities noted_files_;
  KeptNetworkFiles kept_files_;
  // The changed files the person was told of and chose to save over.
  std::set<std::string> told_changes_;
  std::vector<std::string> not_written_over_;
  // "hyplinks.dat" as it was read, and the links read from it: the close
  // leaves another copy's file alone when this run changed no link.
  FileIdentity hyperlinks_file_read_;
  std::string hyperlinks_read_;
  uint16_t network_id_ = 0;
  NetTiming timing_ = NetTiming::Defaults();
  std::vector<HyperLink> hyperlinks_;
  std::vector<uint32_t> town_streets_;
  std::vector<MegaEntry> mega_;

  // Shared by every table below, so that a damaged network asks one
  // question at a time (before the tables: it outlives them).
  BlockFileFailures file_failures_;
  CNodeTable nodes_;
  CSegmentTable segments_;
  CSegPointTable points_;
  CStreetTable streets_;
  CBoroughTable boroughs_;
  CTownTable towns_;
  CShireTable shires_;
  CCountyTable counties_;
  CStateTable states_;
  CNationTable nations_;
  CBoundaryPointTable boundary_;

  // Deletion lists by NetKind; name indexes by slot 0-6 (streets..nations).
  std::unique_ptr<IdList> deletion_[kNetKinds];
  std::unique_ptr<IdList> names_[7];
  StreetNamePrefixes street_prefixes_;
  uint32_t last_insert_[7] = {};

  std::array<uint32_t, kNetKinds> start_budgets_{};
  std::array<uint32_t, kNetKinds> max_budgets_{};
  uint16_t cell_count_ = 0;
  uint32_t grid_columns_ = 0;
  uint32_t grid_rows_ = 0;
  DBData header_;
  std::string main_, temp_, backup_;
  bool open_ = false;
  // Held while open: two objects saving one folder would each write their
  // own view of the tables over the other's.
  FolderLock main_lock_;
  std::string open_failed_file_;
  uint8_t time_rows_ = 1;
  uint8_t time_columns_ = 3;
  bool record_deletions_ = true;
  uint8_t trace_level_ = 0;
  uint32_t search_radius_ = 500;
  SnapResult last_snap_;
  NetProgressCallbacks progress_;
  std::function<void(const std::string&)> trace_sink_;
  std::string profile_path_;
  bool indexes_rebuilt_ = false;
  bool last_id_from_list_ = false;  // where the last NewId came from
  uint32_t modified_ = 0;  // header, lists and name-index bits of the save flags
  uint64_t header_changes_ = 0;
  uint8_t zone_mode_ = 0;
};

}  // namespace tebin
