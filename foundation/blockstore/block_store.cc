// CBlockStore: open, close and record access.
//
// Data block file n (FileMask + Extension formatted with n): exactly
// BlockSize bytes, no header. Records lie back to back from offset 0 in the
// order their space was handed out; the bytes from FreeOffset on in block
// FreeBlock are free (zeros), and so may be the tail of any other block.
//
// ID block file n (FileMask + IDExt formatted with n): exactly IDBlockSize
// bytes, IDPerBlock = IDBlockSize / 4 entries of u32 little-endian. Entry e of
// ID block b belongs to id b * IDPerBlock + e + 1:
//   0xFFFFFFFF          no record
//   otherwise           (offset << BlockBits) | data block number
//
// A block file lies in the temporary folder when it was written there since
// the last commit (bit 15 of its directory entry), else in the main folder.

#include "foundation/blockstore/block_store.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/blockstore/file_commit.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"

namespace tebin {
namespace {

// Upper bounds that keep a damaged definition from asking for huge buffers.
constexpr uint32_t kMaxBlockSize = 16u << 20;
constexpr uint32_t kMaxIDBlockSize = 16u << 20;

bool HasPathSeparator(const std::string& s) {
  return s.find_first_of(std::string("/\\\0", 3)) != std::string::npos;
}

uint16_t SlotsFor(double bytes, uint32_t block_size) {
  const double n = bytes / block_size;
  if (n <= 1.0) return 1;
  if (n >= BlockCache::kMaxSlots) return BlockCache::kMaxSlots;
  return static_cast<uint16_t>(n);
}

// Splits a budget between the ID and the data cache; false for a table
// with no blocks yet. Every record read passes through an ID block, and the
// ID blocks are a small part of a table (4 bytes an id), so the ID cache
// takes all of them when they fit in half the budget (else that half), and
// never less than their share of the bytes on disk; the data cache has the
// rest. A cache too small for the ID blocks would cost a second block read
// on most misses of the data cache.
bool SplitBudget(const BlockStoreDefinition& def, uint64_t budget, uint16_t* id_slots, uint16_t* data_slots) {
  const double idb = static_cast<double>(def.IDBlockSize) * def.IDBlocksNum;
  const double db = static_cast<double>(def.BlockSize) * def.BlocksNum;
  if (idb + db == 0) return false;
  const double total = static_cast<double>(budget);
  const double share = total * (idb / (idb + db));
  const double id_bytes = std::max(share, std::min(idb, total / 2));
  *id_slots = SlotsFor(id_bytes, def.IDBlockSize);
  *data_slots = SlotsFor(total - id_bytes, def.BlockSize);
  return true;
}

}  // namespace

CBlockStore::CBlockStore(uint16_t field_count, Env* env)
    : env_(env ? env : Env::Default()),
      handles_(BlockFileHandles::Default()),
      fields_(field_count),
      field_names_(field_count) {}

CBlockStore::~CBlockStore() { Close(); }

void CBlockStore::SetFieldSize(uint16_t field, uint16_t size, bool length_prefixed) {
  FieldDesc& f = fields_[field];
  f.size = size;
  f.kind = static_cast<uint8_t>((f.kind & kFieldWhereMask) | (length_prefixed ? kFieldLengthPrefixed : 0));
}

void CBlockStore::SetFieldName(uint16_t field, std::string name) { field_names_[field] = std::move(name); }

void CBlockStore::SetBulkExtensions(std::string data_ext, std::string id_ext) {
  bulk_data_ext_ = std::move(data_ext);
  bulk_id_ext_ = std::move(id_ext);
}

void CBlockStore::SetProgressCallbacks(BlockStoreStatusFn status, BlockStoreBeginFn begin, BlockStoreStepFn step,
                                       BlockStoreEndFn end) {
  status_fn_ = std::move(status);
  begin_fn_ = std::move(begin);
  step_fn_ = std::move(step);
  end_fn_ = std::move(end);
}

int CBlockStore::ReadDefinition(Env* env, const std::string& path, BlockStoreDefinition* def) {
  if (!env) env = Env::Default();
  std::string bytes;
  if (!env->ReadFileToString(path, &bytes)) return kBlockStoreReadFailed;
  return DecodeDefinition(bytes, def);
}

int CBlockStore::WriteDefinition(const std::string& folder) {
  const std::string path = folder + def_.DefinitionFileName();
  if (!env_->ReplaceFileContents(path, EncodeDefinition(def_), {}, FileKind::kWork)) return Fail(kBlockStoreWriteFailed);
  return kBlockStoreOk;
}

// ---- Open and close ---------------------------------------------------------

int CBlockStore::Open(const std::string& main_folder, const std::string& temp_folder,
                      const std::string& backup_folder, const std::string& defn_name, uint64_t start_budget,
                      uint64_t max_budget, uint32_t list_keys) {
  Close();
  main_ = main_folder;
  temp_ = temp_folder;
  backup_ = backup_folder;
  const CommitFolders folders{main_folder, temp_folder, backup_folder};
  // A rollback moves block files about; no pooled handle may outlive it.
  handles_->ForgetUnder(main_folder);
  handles_->ForgetUnder(temp_folder);
  unusable_marker_.clear();
  if (!RecoverCommit(env_, folders, CommitMarkerName(defn_name), /*keep_staged=*/false)) {
    unusable_marker_ = CommitMarkerName(defn_name);
    return Fail(kBlockStoreReadFailed);
  }
  BlockStoreDefinition def;
  int rc = ReadDefinition(env_, main_folder + defn_name, &def);
  if (rc != kBlockStoreOk) return Fail(rc);
  if (def.BlockSize == 0 || def.BlockSize > kMaxBlockSize || def.IDBlockSize < 4 ||
      def.IDBlockSize > kMaxIDBlockSize)
    return Fail(kBlockStoreReadFailed);

  // Split the budgets between the caches in proportion to the bytes on disk;
  // a table with no blocks starts with one slot each and grows its caches
  // with its blocks (GrowCaches).
  if (!SplitBudget(def, start_budget, &def.StartIDBlocks, &def.StartBlocks) ||
      !SplitBudget(def, max_budget, &def.MaxIDBlocks, &def.MaxBlocks)) {
    def.StartIDBlocks = def.MaxIDBlocks = def.StartBlocks = def.MaxBlocks = 1;
  }
  defn_name_ = defn_name;
  rc = SetupInternal(def, list_keys);
  if (rc == kBlockStoreOk) max_budget_ = max_budget;
  if (rc == kBlockStoreOk && lists_ &&
      !RecoverCommit(env_, folders, CommitMarkerName(lists_->header_name()), /*keep_staged=*/false)) {
    unusable_marker_ = CommitMarkerName(lists_->header_name());
    Close();
    rc = kBlockStoreReadFailed;
  }
  return rc == kBlockStoreOk ? rc : Fail(rc);
}

int CBlockStore::Setup(const std::string& main_folder, const std::string& temp_folder,
                       const std::string& backup_folder, const BlockStoreDefinition& def, uint32_t list_keys) {
  Close();
  main_ = main_folder;
  temp_ = temp_folder;
  backup_ = backup_folder;
  defn_name_ = def.DefinitionFileName();
  const int rc = SetupInternal(def, list_keys);
  return rc == kBlockStoreOk ? rc : Fail(rc);
}

int CBlockStore::SetupInternal(const BlockStoreDefinition& def, uint32_t list_keys) {
  ++changes_;
  max_budget_ = 0;
  grow_pending_ = false;
  def_ = def;
  if (def_.BlocksNum == 0) def_.BlocksNum = 1;
  const BlockStoreDefinition& d = def_;
  // Every value that sizes a buffer or bounds an offset is checked here.
  const bool valid =
      d.BlockSize > 0 && d.BlockSize <= kMaxBlockSize && d.BlockBits < 32 &&
      (d.BlockBits >= 16 || d.BlocksNum <= (1u << d.BlockBits)) &&
      (static_cast<uint64_t>(d.BlockSize) <= (1ull << (32 - d.BlockBits))) && d.IDBlockSize >= 4 &&
      d.IDBlockSize % 4 == 0 && d.IDBlockSize <= kMaxIDBlockSize && d.FreeBlock < d.BlocksNum &&
      d.FreeOffset <= d.BlockSize && static_cast<uint32_t>(d.FixPartSize) + d.VarPartSize <= d.BlockSize &&
      !HasPathSeparator(d.DefnFile) && !HasPathSeparator(d.Extension) && !HasPathSeparator(d.IDExt) &&
      !d.DefnFile.empty() && data_mask_.Parse(d.FileMask + d.Extension) && id_mask_.Parse(d.FileMask + d.IDExt) &&
      layout_.Setup(&fields_, d);
  if (!valid) {
    Close();
    return kBlockStoreReadFailed;
  }
  id_per_block_ = d.IDBlockSize / 4;
  // A fresh tag per open: no pooled key can name a file of other folders.
  handles_owner_ = handles_->NewOwner();
  block_mask_ = static_cast<uint32_t>((1ull << d.BlockBits) - 1);

  if (trace_level_ >= 2) DumpHeader();

  auto out_of_memory = [&]() {
    if (trace_level_ != 0) ReportMemory();
    Close();
    return kBlockStoreNoMemory;
  };
  try {
    BlockIO* io = this;
    data_cache_ = std::make_unique<BlockCache>(io, false, d.BlockSize, d.MaxBlocks, d.StartBlocks, d.BlocksNum, 0);
    id_cache_ = std::make_unique<BlockCache>(io, true, d.IDBlockSize, d.MaxIDBlocks, d.StartIDBlocks,
                                             d.IDBlocksNum, 0xFF);
    if (!data_cache_->ok() || !id_cache_->ok()) return out_of_memory();
    pool_hints_.assign(d.BlocksNum, BlockFileHandles::Hint());
    // The cache clamps its slot count to what a directory entry can name.
    def_.MaxBlocks = data_cache_->max_slots();
    def_.MaxIDBlocks = id_cache_->max_slots();
    empty_record_.assign(layout_.var_part_start(), 0);
    if (list_keys != 0) {
      FileNameMask list_mask;
      if (!list_mask.Parse(d.FileMask + "ndx")) {
        Close();
        return kBlockStoreReadFailed;
      }
      lists_ = std::make_unique<ListIndex>(env_, handles_, list_keys, list_header_size_, list_mask,
                                           d.DefnFile + "ndh", main_, temp_, backup_);
    }
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
  open_ = true;
  last_error_ = kBlockStoreOk;
  if (trace_level_ >= 2) ReportMemory();
  return kBlockStoreOk;
}

void CBlockStore::Close() {
  ++changes_;
  InvalidateViews();
  if (open_) ForgetOpenBlockFiles();
  // The pool may write into any hint it has filled until it lets go of it.
  if (!pool_hints_.empty()) handles_->ForgetOwner(handles_owner_);
  data_cache_.reset();
  id_cache_.reset();
  pool_hints_ = {};
  lists_.reset();
  layout_.Clear();
  for (FieldDesc& f : fields_) f.kind &= static_cast<uint8_t>(~kFieldWhereMask);
  empty_record_.clear();
  bulk_ = Bulk();
  place_ = Place();
  walk_ = Walk();
  def_ = BlockStoreDefinition();
  data_mask_ = FileNameMask();
  id_mask_ = FileNameMask();
  id_per_block_ = 0;
  block_mask_ = 0;
  open_ = false;
}

// ---- Block files --------------------------------------------------------------

const std::string& CBlockStore::BlockPath(bool id_cache, uint32_t n, bool in_temp) {
  path_.assign(in_temp ? temp_ : main_);
  (id_cache ? id_mask_ : data_mask_).AppendTo(&path_, static_cast<uint16_t>(n));
  return path_;
}

BlockIO::ReadResult CBlockStore::ReadBlock(bool id_cache, uint32_t n, bool in_temp, char* buf, uint32_t size) {
  // Pooled by number: a load whose file is already open builds no path.
  const uint32_t file = (in_temp ? 1u << 17 : 0u) | (id_cache ? 1u << 16 : 0u) | (n & 0xFFFFu);
  BlockFileHandles::Hint* hint = !in_temp && !id_cache && n < pool_hints_.size() ? &pool_hints_[n] : nullptr;
  return handles_->ReadWholeKeyed(
      env_, BlockFileHandles::FileKey(handles_owner_, file),
      [&]() -> const std::string& { return BlockPath(id_cache, n, in_temp); }, buf, size, hint);
}

bool CBlockStore::RetryRead(bool id_cache, uint32_t n, bool in_temp) {
  return file_failures_->RetryRead(BlockPath(id_cache, n, in_temp));
}

bool CBlockStore::RetryWrite(bool id_cache, uint32_t n) {
  return file_failures_->RetryWrite(BlockPath(id_cache, n, /*in_temp=*/true));
}

void CBlockStore::NoRoom(bool id_cache, uint32_t n) {
  file_failures_->LoadFailed(BlockPath(id_cache, n, /*in_temp=*/true), /*write=*/true);
}

int CBlockStore::WriteBlock(bool id_cache, uint32_t n, const char* buf, uint32_t size) {
  const std::string path = BlockPath(id_cache, n, /*in_temp=*/true);
  handles_->Forget(path);
  // Through a scratch file: a failed write never leaves a partial block
  // where an earlier good version of it lay.
  return env_->ReplaceFileContents(path, std::string_view(buf, size), {}, FileKind::kWork) ? kBlockStoreOk : kBlockStoreWriteFailed;
}

void CBlockStore::ForgetOpenBlockFiles() {
  // Data and ID block names and list file names share the mask's prefix.
  const std::string& prefix = data_mask_.prefix();
  handles_->ForgetUnder(main_ + prefix);
  handles_->ForgetUnder(temp_ + prefix);
}

int CBlockStore::DataSlotOf(uint16_t block) const {
  return data_cache_ && block < data_cache_->block_count() ? data_cache_->SlotOf(block) : -1;
}

int CBlockStore::IDSlotOf(uint16_t block) const {
  return id_cache_ && block < id_cache_->block_count() ? id_cache_->SlotOf(block) : -1;
}

// ---- Records ------------------------------------------------------------------

uint64_t CBlockStore::IdsOnDisk() const {
  if (!open_) return 0;
  uint64_t ids = 0;
  for (uint32_t n = 0; n < def_.IDBlocksNum; ++n) {
    const int64_t size = env_->FileSize(main_ + IDBlockName(static_cast<uint16_t>(n)));
    if (size < 0) break;
    const uint64_t bytes = std::min<uint64_t>(static_cast<uint64_t>(size), def_.IDBlockSize);
    ids += bytes / 4;
    if (bytes < def_.IDBlockSize) break;
  }
  return ids;
}

uint32_t CBlockStore::Exists(uint32_t id) {
  if (!open_ || id == 0) return 0;
  const uint32_t b = (id - 1) / id_per_block_;
  if (b >= id_cache_->block_count()) return 0;
  uint16_t slot;
  int code = kBlockStoreOk;
  const char* buf = id_cache_->Find(b, &slot, &code);
  if (!buf) {
    Fail(code);
    return 0;
  }
  return DecodeFixed32(buf + 4 * ((id - 1) % id_per_block_)) != kNoRecord ? id : 0;
}

int CBlockStore::Locate(uint32_t id, bool* absent) {
  *absent = false;
  if (!open_) return kBlockStoreReadFailed;
  if (id == 0) {
    *absent = true;
    return kBlockStoreOk;
  }
  Place& p = place_;
  p.id_block = static_cast<uint16_t>((id - 1) / id_per_block_);
  p.entry = (id - 1) % id_per_block_;
  if ((id - 1) / id_per_block_ >= id_cache_->block_count()) {
    *absent = true;
    return kBlockStoreOk;
  }
  int code = kBlockStoreOk;
  p.id_buf = id_cache_->Find(p.id_block, &p.id_slot, &code);
  if (!p.id_buf) return code;
  const uint32_t entry = DecodeFixed32(p.id_buf + 4 * p.entry);
  if (entry == kNoRecord) {
    *absent = true;
    return kBlockStoreOk;
  }
  const uint32_t block = entry & block_mask_;
  const uint32_t offset = def_.BlockBits < 32 ? entry >> def_.BlockBits : 0;
  // An entry that points outside the table is damage, not a place.
  if (block >= data_cache_->block_count() || offset >= def_.BlockSize) return kBlockStoreReadFailed;
  // A block to be loaded reads its file through its pool hint: the hint,
  // far apart from what the cache touches, is fetched while the cache
  // makes room instead of after.
  if (block < pool_hints_.size() && data_cache_->SlotOf(block) < 0) __builtin_prefetch(&pool_hints_[block]);
  char* buf = data_cache_->Find(block, &p.slot, &code);
  if (!buf) return code;
  p.block = static_cast<uint16_t>(block);
  p.offset = offset;
  p.record = buf + offset;
  p.size = layout_.RecordSize(p.record, def_.BlockSize - offset);
  if (p.size == 0) return kBlockStoreReadFailed;
  return kBlockStoreOk;
}

RecordView CBlockStore::GetRecord(uint32_t id) {
  InvalidateViews();
  bool absent;
  const int rc = Locate(id, &absent);
  if (rc != kBlockStoreOk || absent) {
    Fail(rc != kBlockStoreOk ? rc : kBlockStoreReadFailed);
    return {};
  }
  return RecordView(place_.record, place_.size, &epoch_);
}

void CBlockStore::ReportDamagedRecord(uint32_t id) {
  InvalidateViews();
  bool absent;
  if (Locate(id, &absent) != kBlockStoreOk || absent) return;
  const uint16_t block = place_.block;
  const std::string path = BlockPath(false, block, data_cache_->InTemp(block));
  data_cache_->Forget(block);
  file_failures_->RetryRead(path);
}

char* CBlockStore::AllocateSpace(uint32_t size, uint16_t* block, uint32_t* offset, uint16_t* slot) {
  if (size > def_.BlockSize) {
    Fail(kBlockStoreWriteFailed);
    return nullptr;
  }
  int code = kBlockStoreOk;
  char* buf;
  if (def_.BlockSize - def_.FreeOffset < size) {
    // A new block at the end. The table cannot grow past what an ID entry
    // can address or a directory can hold.
    const uint32_t next = def_.BlocksNum;
    if (next >= 0xFFFF || (def_.BlockBits < 16 && next >= (1u << def_.BlockBits))) {
      Fail(kBlockStoreWriteFailed);
      return nullptr;
    }
    if (data_cache_->block_count() == next) {
      data_cache_->AddBlock();
      grow_pending_ = max_budget_ != 0;
    }
    buf = data_cache_->Find(next, slot, &code);
    if (!buf) {
      Fail(code);
      return nullptr;
    }
    // Whatever file may lie under this number belongs to no version of the
    // table: the new block starts as zeros.
    std::memset(buf, 0, def_.BlockSize);
    def_.BlocksNum = static_cast<uint16_t>(next + 1);
    def_.FreeBlock = static_cast<uint16_t>(next);
    def_.FreeOffset = 0;
  } else {
    buf = data_cache_->Find(def_.FreeBlock, slot, &code);
    if (!buf) {
      Fail(code);
      return nullptr;
    }
  }
  *block = def_.FreeBlock;
  *offset = def_.FreeOffset;
  def_.FreeOffset += size;
  char* space = buf + *offset;
  const uint32_t head = std::min<uint32_t>(size, static_cast<uint32_t>(empty_record_.size()));
  std::memcpy(space, empty_record_.data(), head);
  std::memset(space + head, 0, size - head);
  data_cache_->MarkDirty(*slot);
  return space;
}

int CBlockStore::SetEntry(uint16_t block, uint32_t offset) {
  const uint32_t entry = (def_.BlockBits < 32 ? offset << def_.BlockBits : 0) | block;
  EncodeFixed32(place_.id_buf + 4 * place_.entry, entry);
  id_cache_->MarkDirty(place_.id_slot);
  return kBlockStoreOk;
}

bool CBlockStore::AddIDBlock() {
  if (def_.IDBlocksNum == 0xFFFF) return false;
  try {
    id_cache_->AddBlock();
  } catch (const std::bad_alloc&) {
    return false;
  }
  ++def_.IDBlocksNum;
  grow_pending_ = max_budget_ != 0;
  return true;
}

void CBlockStore::GrowCaches() {
  grow_pending_ = false;
  uint16_t id_slots, data_slots;
  if (!open_ || !SplitBudget(def_, max_budget_, &id_slots, &data_slots)) return;
  // Growing only: a cache never gives back what it holds. Out of memory,
  // a cache keeps its slots.
  if (id_cache_->Grow(id_slots)) def_.MaxIDBlocks = id_cache_->max_slots();
  if (data_cache_->Grow(data_slots)) def_.MaxBlocks = data_cache_->max_slots();
}

RecordView CBlockStore::GetOrCreateRecord(uint32_t id, uint32_t size, bool* created) {
  ++changes_;
  InvalidateViews();
  *created = false;
  if (!open_ || id == 0) {
    Fail(kBlockStoreReadFailed);
    return {};
  }
  const uint64_t b = (static_cast<uint64_t>(id) - 1) / id_per_block_;
  if (b > id_cache_->block_count()) {
    Fail(kBlockStoreWriteFailed);  // more than one ID block beyond the last
    return {};
  }
  if (b == id_cache_->block_count() && !AddIDBlock()) {
    Fail(kBlockStoreWriteFailed);
    return {};
  }
  bool absent;
  int rc = Locate(id, &absent);
  if (rc != kBlockStoreOk) {
    Fail(rc);
    return {};
  }
  if (!absent) return RecordView(place_.record, place_.size, &epoch_);
  size = std::max(size, layout_.var_part_start());
  uint16_t block, slot;
  uint32_t offset;
  char* space = AllocateSpace(size, &block, &offset, &slot);
  if (!space) return {};
  SetEntry(block, offset);
  place_.block = block;
  place_.offset = offset;
  place_.slot = slot;
  place_.record = space;
  place_.size = layout_.var_part_start();
  *created = true;
  return RecordView(space, place_.size, &epoch_);
}

WriteSpan CBlockStore::WriteRecord(uint32_t id, uint32_t size) {
  ++changes_;
  size = std::max(size, layout_.var_part_start());
  bool created;
  if (!GetOrCreateRecord(id, size, &created)) return {};
  if (!created && place_.size < size) {
    uint16_t block, slot;
    uint32_t offset;
    char* space = AllocateSpace(size, &block, &offset, &slot);
    if (!space) return {};
    SetEntry(block, offset);
    return WriteSpan(space, size, &epoch_);
  }
  if (!created) {
    // Reuse the place: template over the head, zeros over the old fields.
    std::memcpy(place_.record, empty_record_.data(), empty_record_.size());
    std::memset(place_.record + empty_record_.size(), 0, place_.size - empty_record_.size());
    data_cache_->MarkDirty(place_.slot);
  }
  return WriteSpan(place_.record, size, &epoch_);
}

RecordView CBlockStore::GetField(RecordView record, uint16_t field) const {
  if (!record || !open_) return {};
  const char* r = record.data();
  uint32_t stored = 0;
  const int64_t at = layout_.FieldOffset(r, record.size(), field, &stored);
  if (at < 0 || at + stored > record.size()) return {};
  return RecordView(r + at, stored, &epoch_);
}

WriteSpan CBlockStore::PrepareFieldWrite(uint32_t id, uint16_t field, uint32_t new_size) {
  ++changes_;
  if (!IsDefined(field)) {
    Fail(kBlockStoreReadFailed);
    return {};
  }
  bool created;
  if (!GetOrCreateRecord(id, layout_.var_part_start(), &created)) return {};
  const FieldDesc& f = fields_[field];
  char* record = place_.record;
  const uint32_t old_size = place_.size;
  if (f.where() == kFieldFixed) {
    data_cache_->MarkDirty(place_.slot);
    return WriteSpan(record + f.offset, f.size, &epoch_);
  }
  if (new_size > def_.BlockSize) {
    Fail(kBlockStoreWriteFailed);
    return {};
  }
  const bool present = layout_.IsPresent(record, f);
  uint32_t pos = layout_.var_part_start();
  for (uint16_t i = 0; i < f.ordinal; ++i) {
    const FieldDesc& g = fields_[layout_.optional_list()[i]];
    if (layout_.IsPresent(record, g)) pos += g.size;
  }
  const uint32_t cur = present ? layout_.StoredSize(record + pos, f, old_size - pos) : 0;
  if (present && new_size == 0) {
    // Remove in place: the bytes behind move forward, the freed tail is zeroed.
    record[layout_.fix_part_size() + f.byte] = static_cast<char>(record[layout_.fix_part_size() + f.byte] & ~f.mask);
    std::memmove(record + pos, record + pos + cur, old_size - pos - cur);
    std::memset(record + old_size - cur, 0, cur);
    data_cache_->MarkDirty(place_.slot);
    last_error_ = kBlockStoreOk;
    return {};
  }
  if (!present && new_size == 0) {
    last_error_ = kBlockStoreOk;
    return {};
  }
  if (present && new_size <= cur) {
    if (f.length_prefixed()) std::memset(record + pos + new_size, 0, cur - new_size);
    data_cache_->MarkDirty(place_.slot);
    return WriteSpan(record + pos, new_size, &epoch_);
  }
  // The record grows: move it to fresh space with a gap for the field. The
  // old bytes are copied out first, since taking space may load a block
  // into the slot that holds them.
  const uint32_t total = old_size - cur + new_size;
  if (total > def_.BlockSize) {
    Fail(kBlockStoreWriteFailed);
    return {};
  }
  scratch_.assign(record, record + old_size);
  uint16_t block, slot;
  uint32_t offset;
  char* space = AllocateSpace(total, &block, &offset, &slot);
  if (!space) return {};
  std::memcpy(space, scratch_.data(), pos);
  space[layout_.fix_part_size() + f.byte] = static_cast<char>(space[layout_.fix_part_size() + f.byte] | f.mask);
  std::memset(space + pos, 0, new_size);
  std::memcpy(space + pos + new_size, scratch_.data() + pos + cur, old_size - pos - cur);
  SetEntry(block, offset);
  place_.record = space;
  place_.size = total;
  return WriteSpan(space + pos, new_size, &epoch_);
}

int CBlockStore::SetField(uint32_t id, uint16_t field, std::string_view value) {
  if (!IsDefined(field)) return Fail(kBlockStoreReadFailed);
  const FieldDesc& f = fields_[field];
  if (f.where() == kFieldFixed || (!f.length_prefixed() && !value.empty())) {
    if (value.size() != f.size) return Fail(kBlockStoreReadFailed);
  } else if (f.length_prefixed() && !value.empty()) {
    if (value.size() < 2 || DecodeFixed16(value.data()) + 2u != value.size() || value.size() > f.size + 2u)
      return Fail(kBlockStoreReadFailed);
  }
  WriteSpan span = PrepareFieldWrite(id, field, static_cast<uint32_t>(value.size()));
  if (!span) return value.empty() ? last_error_ : (last_error_ ? last_error_ : Fail(kBlockStoreWriteFailed));
  std::memcpy(span.data(), value.data(), value.size());
  return kBlockStoreOk;
}

int CBlockStore::FirstField(uint32_t id, uint16_t* field) {
  InvalidateViews();
  *field = kNoField;
  bool absent;
  const int rc = Locate(id, &absent);
  if (rc != kBlockStoreOk) return Fail(rc);
  if (absent) return Fail(kBlockStoreReadFailed);
  walk_ = Walk();
  walk_.record = place_.record;
  walk_.size = place_.size;
  walk_.epoch = epoch_;
  if (!layout_.fixed_list().empty()) {
    *field = layout_.fixed_list()[0];
    return kBlockStoreOk;
  }
  walk_.optional = true;
  walk_.pos = layout_.var_part_start();
  const auto& opt = layout_.optional_list();
  while (walk_.index < opt.size() && !layout_.IsPresent(walk_.record, fields_[opt[walk_.index]])) ++walk_.index;
  if (walk_.index < opt.size()) *field = opt[walk_.index];
  return kBlockStoreOk;
}

RecordView CBlockStore::NextField(uint16_t* field) {
  if (*field == kNoField || walk_.record == nullptr) {
    *field = kNoField;
    return {};
  }
  assert(walk_.epoch == epoch_);
  const auto& fixed = layout_.fixed_list();
  const auto& opt = layout_.optional_list();
  if (!walk_.optional) {
    const FieldDesc& f = fields_[fixed[walk_.index]];
    RecordView out(walk_.record + walk_.pos, f.size, &epoch_);
    walk_.pos += f.size;
    if (++walk_.index < fixed.size()) {
      *field = fixed[walk_.index];
      return out;
    }
    walk_.optional = true;
    walk_.index = 0;
    walk_.pos = layout_.var_part_start();
    while (walk_.index < opt.size() && !layout_.IsPresent(walk_.record, fields_[opt[walk_.index]])) ++walk_.index;
    *field = walk_.index < opt.size() ? opt[walk_.index] : kNoField;
    return out;
  }
  if (walk_.index >= opt.size() || walk_.pos > walk_.size) {
    *field = kNoField;
    return {};
  }
  const FieldDesc& f = fields_[opt[walk_.index]];
  const uint32_t stored = layout_.StoredSize(walk_.record + walk_.pos, f, walk_.size - walk_.pos);
  RecordView out(walk_.record + walk_.pos, stored, &epoch_);
  walk_.pos += f.size;
  ++walk_.index;
  while (walk_.index < opt.size() && !layout_.IsPresent(walk_.record, fields_[opt[walk_.index]])) ++walk_.index;
  *field = walk_.index < opt.size() ? opt[walk_.index] : kNoField;
  return out;
}

int CBlockStore::Delete(uint32_t id) {
  ++changes_;
  InvalidateViews();
  if (!open_) return Fail(kBlockStoreReadFailed);
  if (id == 0 || (id - 1) / id_per_block_ >= id_cache_->block_count()) return kBlockStoreOk;
  uint16_t slot;
  int code = kBlockStoreOk;
  char* buf = id_cache_->Find((id - 1) / id_per_block_, &slot, &code);
  if (!buf) return Fail(code);
  char* entry = buf + 4 * ((id - 1) % id_per_block_);
  if (DecodeFixed32(entry) != kNoRecord) {
    EncodeFixed32(entry, kNoRecord);
    id_cache_->MarkDirty(slot);
  }
  return kBlockStoreOk;
}

bool CBlockStore::ReadRecordCopy(uint32_t id, std::string* out) {
  RecordView r = GetRecord(id);
  if (!r) return false;
  out->assign(r.data(), r.size());
  return true;
}

bool CBlockStore::ReadFieldCopy(uint32_t id, uint16_t field, std::string* out) {
  RecordView r = GetRecord(id);
  if (!r) return false;
  RecordView f = GetField(r, field);
  if (!f) return false;
  out->assign(f.data(), f.size());
  return true;
}

// ---- List index -------------------------------------------------------------

int CBlockStore::OpenListIndex() {
  ++changes_;
  if (!lists_) return Fail(kBlockStoreReadFailed);
  const CommitFolders folders{main_, temp_, backup_};
  if (!RecoverCommit(env_, folders, CommitMarkerName(lists_->header_name()), /*keep_staged=*/false))
    return Fail(kBlockStoreReadFailed);
  const int rc = lists_->Open();
  return rc == kBlockStoreOk ? rc : Fail(rc);
}

KeyList* CBlockStore::GetList(uint32_t key) {
  if (!lists_) {
    Fail(kBlockStoreReadFailed);
    return nullptr;
  }
  int code = kBlockStoreOk;
  KeyList* list = lists_->Get(key, &code);
  if (!list) Fail(code);
  return list;
}

uint32_t CBlockStore::GetListEntry(uint32_t key, uint32_t i) {
  if (!lists_ || key >= lists_->key_count() || lists_->Count(key) == 0) return 0;
  KeyList* list = GetList(key);
  return list && i < list->count() ? list->ids()[i] : 0;
}

uint32_t CBlockStore::ListCount(uint32_t key) const {
  return lists_ && key < lists_->key_count() ? lists_->Count(key) : 0;
}

uint32_t CBlockStore::ListRecencyOf(uint32_t key) const {
  return lists_ && key < lists_->key_count() ? lists_->RecencyOf(key) : ListIndex::kNotLoaded;
}

uint32_t CBlockStore::ListKeyCount() const { return lists_ ? lists_->key_count() : 0; }

int CBlockStore::InsertInList(uint32_t key, uint32_t id, uint32_t position) {
  ++changes_;
  if (!lists_) return Fail(kBlockStoreReadFailed);
  const int rc = lists_->Insert(key, id, position);
  return rc == kBlockStoreOk ? rc : Fail(rc);
}

int64_t CBlockStore::RemoveFromList(uint32_t key, uint32_t id) {
  ++changes_;
  if (!lists_) return -1;
  uint32_t position = 0;
  const int rc = lists_->Remove(key, id, &position);
  if (rc != kBlockStoreOk) {
    Fail(rc);
    return -1;
  }
  return position;
}

int CBlockStore::MarkListDirty(uint32_t key) {
  ++changes_;
  if (!lists_) return Fail(kBlockStoreReadFailed);
  const int rc = lists_->MarkDirty(key);
  return rc == kBlockStoreOk ? rc : Fail(rc);
}

int CBlockStore::FlushLists() {
  if (!lists_) return kBlockStoreOk;
  const int rc = lists_->Flush();
  return rc == kBlockStoreOk ? rc : Fail(rc);
}

int CBlockStore::SaveListFile(uint32_t file) {
  if (!lists_) return Fail(kBlockStoreReadFailed);
  const int rc = lists_->SaveFile(file);
  return rc == kBlockStoreOk ? rc : Fail(rc);
}

}  // namespace tebin
