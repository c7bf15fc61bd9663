// List index files.
//
// Header file (DefnFile + "ndh"), little-endian:
//   0        u32        key count
//   4        4 x count  u32 per key: the number of ids in its list
//
// List file f (FileMask + "ndx" formatted with f) holds keys f*100 .. f*100+99:
//   0        400        100 x u32: byte offset of the record of slot s   // 100 * 4
//   400      rest       the records in slot order, back to back
// The record of slot s runs from offset[s] to offset[s+1] (slot 99: to the
// end of the file); a key that never had a list has an empty record. A record:
//   header   per-key header size bytes
//   count    u16 when below 0xFFFF, else u16 0xFFFF then u32 count
//   ids      count x u32
//
// A list file is always rewritten whole into the temporary folder (through
// the scratch file "tmp.dat" and a rename); the commit moves it into the
// main folder together with a header file staged beside it.

#include "foundation/blockstore/list_index.h"

#include <algorithm>
#include <new>

#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "foundation/blockstore/block_file_handles.h"

namespace tebin {
namespace {

constexpr uint32_t kOffsetTableSize = ListIndex::kKeysPerFile * 4;  // 100 * 4

}  // namespace

ListIndex::ListIndex(Env* env, BlockFileHandles* handles, uint32_t key_count, uint16_t header_size,
                     FileNameMask file_mask, std::string header_name, std::string main_folder,
                     std::string temp_folder, std::string backup_folder)
    : env_(env),
      handles_(handles),
      header_size_(header_size),
      file_mask_(std::move(file_mask)),
      header_name_(std::move(header_name)),
      main_(std::move(main_folder)),
      temp_(std::move(temp_folder)),
      backup_(std::move(backup_folder)),
      counts_(key_count, 0),
      recency_(key_count, kNotLoaded),
      in_temp_(file_count(), 0) {
  loaded_.reserve(kMaxLoaded);
}

ListIndex::~ListIndex() = default;

int ListIndex::Open() {
  std::string bytes;
  if (!env_->ReadFileToString(main_ + header_name_, &bytes)) return kBlockStoreReadFailed;
  ByteReader in(bytes);
  uint32_t n = 0;
  if (!in.ReadU32(&n) || n != key_count() || in.remaining() != 4ull * n) return kBlockStoreReadFailed;
  std::vector<uint32_t> counts(n);
  for (uint32_t& c : counts) {
    in.ReadU32(&c);
    if (c > kMaxIdsPerList) return kBlockStoreReadFailed;
  }
  // Lists already loaded keep their own counts.
  for (uint32_t k = 0; k < n; ++k)
    if (recency_[k] == kNotLoaded) counts_[k] = counts[k];
  return kBlockStoreOk;
}

int ListIndex::LoadEntry(uint32_t key, KeyList* list) {
  const uint32_t f = key / kKeysPerFile;
  const uint32_t s = key % kKeysPerFile;
  const std::string path = (in_temp_[f] ? temp_ : main_) + ListFileName(f);
  // Through the pool's open handle: a pass over many cells reads the same
  // few list files again and again.
  char offsets[8];
  const size_t want = s + 1 < kKeysPerFile ? 8 : 4;
  int64_t size = 0;
  if (handles_->ReadAt(env_, path, 4ull * s, offsets, want, &size) != BlockIO::ReadResult::kOk)
    return kBlockStoreReadFailed;
  if (size < kOffsetTableSize) return kBlockStoreReadFailed;
  const uint64_t begin = DecodeFixed32(offsets);
  const uint64_t end = want == 8 ? DecodeFixed32(offsets + 4) : static_cast<uint64_t>(size);
  if (begin < kOffsetTableSize || end < begin || end > static_cast<uint64_t>(size)) return kBlockStoreReadFailed;
  const uint64_t length = end - begin;
  if (length < header_size_ + 2u) return kBlockStoreReadFailed;
  // The record is read whole once its bounds are known to lie in the file.
  std::string record;
  try {
    record.resize(length);
  } catch (const std::bad_alloc&) {
    return kBlockStoreNoMemory;
  }
  if (handles_->ReadAt(env_, path, begin, record.data(), length, nullptr) != BlockIO::ReadResult::kOk)
    return kBlockStoreReadFailed;
  ByteReader in(record);
  in.Skip(header_size_);
  uint16_t short_count = 0;
  uint32_t count = 0;
  in.ReadU16(&short_count);
  count = short_count;
  if (short_count == 0xFFFF && !in.ReadU32(&count)) return kBlockStoreReadFailed;
  if (count != counts_[key] || count > kMaxIdsPerList || in.remaining() < 4ull * count)
    return kBlockStoreReadFailed;
  list->header_.assign(record.data(), record.data() + header_size_);
  list->ids_.resize(count);
  for (uint32_t& id : list->ids_) in.ReadU32(&id);
  return kBlockStoreOk;
}

int ListIndex::Evict() {
  Loaded& victim = loaded_.back();
  if (victim.dirty) {
    const int rc = SaveFile(victim.key / kKeysPerFile);
    if (rc != kBlockStoreOk) return rc;
  }
  recency_[loaded_.back().key] = kNotLoaded;
  loaded_.pop_back();
  return kBlockStoreOk;
}

KeyList* ListIndex::Get(uint32_t key, int* code) {
  if (key >= key_count()) {
    *code = kBlockStoreReadFailed;
    return nullptr;
  }
  uint32_t pos = recency_[key];
  if (pos != kNotLoaded) {
    // Only the last four positions move to the front; lists in use often stay.
    if (pos >= kMaxLoaded - 4) {
      std::rotate(loaded_.begin(), loaded_.begin() + pos, loaded_.begin() + pos + 1);
      for (uint32_t i = 0; i <= pos; ++i) recency_[loaded_[i].key] = i;
    }
    return loaded_[recency_[key]].list.get();
  }
  auto list = std::make_unique<KeyList>();
  list->header_.assign(header_size_, 0);
  if (counts_[key] != 0) {
    const int rc = LoadEntry(key, list.get());
    if (rc != kBlockStoreOk) {
      *code = rc;
      return nullptr;
    }
  }
  KeyList* result = list.get();
  if (loaded_.size() == kMaxLoaded) {
    const int rc = Evict();
    if (rc != kBlockStoreOk) {
      *code = rc;
      return nullptr;
    }
    loaded_.insert(loaded_.begin(), Loaded{key, false, std::move(list)});
    for (uint32_t i = 0; i < loaded_.size(); ++i) recency_[loaded_[i].key] = i;
  } else {
    recency_[key] = static_cast<uint32_t>(loaded_.size());
    loaded_.push_back(Loaded{key, false, std::move(list)});
  }
  return result;
}

int ListIndex::Insert(uint32_t key, uint32_t id, uint32_t position) {
  int code = kBlockStoreOk;
  KeyList* list = Get(key, &code);
  if (!list) return code;
  if (position > list->ids_.size() || list->ids_.size() >= kMaxIdsPerList) return kBlockStoreReadFailed;
  list->ids_.insert(list->ids_.begin() + position, id);
  counts_[key] = list->count();
  loaded_[recency_[key]].dirty = true;
  header_staged_ = false;
  return kBlockStoreOk;
}

int ListIndex::Remove(uint32_t key, uint32_t id, uint32_t* position) {
  int code = kBlockStoreOk;
  KeyList* list = Get(key, &code);
  if (!list) return code;
  auto it = std::find(list->ids_.begin(), list->ids_.end(), id);
  if (it == list->ids_.end()) return kBlockStoreReadFailed;
  *position = static_cast<uint32_t>(it - list->ids_.begin());
  list->ids_.erase(it);
  counts_[key] = list->count();
  loaded_[recency_[key]].dirty = true;
  header_staged_ = false;
  return kBlockStoreOk;
}

int ListIndex::MarkDirty(uint32_t key) {
  int code = kBlockStoreOk;
  if (!Get(key, &code)) return code;
  loaded_[recency_[key]].dirty = true;
  header_staged_ = false;
  return kBlockStoreOk;
}

int ListIndex::SaveFile(uint32_t f) {
  if (f >= file_count()) return kBlockStoreWriteFailed;
  // The dirty loaded lists of this file, by slot.
  std::vector<Loaded*> by_slot(kKeysPerFile, nullptr);
  for (Loaded& l : loaded_)
    if (l.dirty && l.key / kKeysPerFile == f) by_slot[l.key % kKeysPerFile] = &l;

  // The current file: its offsets and bytes, or an empty table.
  const std::string current = (in_temp_[f] ? temp_ : main_) + ListFileName(f);
  std::string old;
  std::vector<uint64_t> old_begin(kKeysPerFile, kOffsetTableSize);
  std::vector<uint64_t> old_end(kKeysPerFile, kOffsetTableSize);
  if (env_->FileExists(current)) {
    if (!env_->ReadFileToString(current, &old) || old.size() < kOffsetTableSize) return kBlockStoreReadFailed;
    for (uint32_t s = 0; s < kKeysPerFile; ++s) old_begin[s] = DecodeFixed32(old.data() + 4 * s);
    for (uint32_t s = 0; s < kKeysPerFile; ++s) {
      old_end[s] = s + 1 < kKeysPerFile ? old_begin[s + 1] : old.size();
      if (old_begin[s] < kOffsetTableSize || old_end[s] < old_begin[s] || old_end[s] > old.size())
        return kBlockStoreReadFailed;
    }
  }

  std::string out(kOffsetTableSize, '\0');
  for (uint32_t s = 0; s < kKeysPerFile; ++s) {
    if (out.size() > 0xFFFFFFFFu) return kBlockStoreWriteFailed;
    EncodeFixed32(out.data() + 4 * s, static_cast<uint32_t>(out.size()));
    if (const Loaded* l = by_slot[s]) {
      const KeyList& list = *l->list;
      out.append(list.header_.data(), list.header_.size());
      if (list.count() < 0xFFFF) {
        PutFixed16(&out, static_cast<uint16_t>(list.count()));
      } else {
        PutFixed16(&out, 0xFFFF);
        PutFixed32(&out, list.count());
      }
      for (uint32_t id : list.ids_) PutFixed32(&out, id);
    } else if (old_end[s] > old_begin[s]) {
      out.append(old, old_begin[s], old_end[s] - old_begin[s]);
    }
  }
  handles_->Forget(temp_ + ListFileName(f));
  if (!env_->ReplaceFileContents(temp_ + ListFileName(f), out, {}, FileKind::kWork)) return kBlockStoreWriteFailed;
  in_temp_[f] = 1;
  for (Loaded* l : by_slot)
    if (l) l->dirty = false;
  return kBlockStoreOk;
}

int ListIndex::Flush() {
  std::vector<uint8_t> dirty_files(file_count(), 0);
  for (const Loaded& l : loaded_)
    if (l.dirty) dirty_files[l.key / kKeysPerFile] = 1;
  for (uint32_t f = 0; f < dirty_files.size(); ++f) {
    if (!dirty_files[f]) continue;
    const int rc = SaveFile(f);
    if (rc != kBlockStoreOk) return rc;
  }
  return StageHeader();
}

std::string ListIndex::EncodeHeader() const {
  std::string out;
  out.reserve(4 + 4 * counts_.size());
  PutFixed32(&out, key_count());
  for (uint32_t c : counts_) PutFixed32(&out, c);
  return out;
}

int ListIndex::StageHeader() {
  if (!env_->ReplaceFileContents(temp_ + header_name_, EncodeHeader(), {}, FileKind::kWork))
    return kBlockStoreWriteFailed;
  header_staged_ = true;
  return kBlockStoreOk;
}

std::vector<std::string> ListIndex::StagedNames() const {
  std::vector<std::string> names;
  for (uint32_t f = 0; f < in_temp_.size(); ++f)
    if (in_temp_[f]) names.push_back(ListFileName(f));
  if (header_staged_) names.push_back(header_name_);
  return names;
}

void ListIndex::MarkCommitted() {
  std::fill(in_temp_.begin(), in_temp_.end(), 0);
  header_staged_ = false;
}

}  // namespace tebin
