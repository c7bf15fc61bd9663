// CBlockStore: staged save, commit, bulk load and the trace dumps.

#include <sys/sysinfo.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "foundation/blockstore/block_store.h"
#include "foundation/blockstore/file_commit.h"
#include "foundation/blockstore/file_ops.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "foundation/util/text_utils.h"

namespace tebin {

std::string CBlockStore::PhaseText(uint32_t ids, const char* fallback) const {
  std::string text = LoadResString(ids);
  if (text.empty()) text = fallback;
  // The display name goes in by substitution, never as a printf format.
  return FillPlaceholders(text, {display_name_});
}

void CBlockStore::Progress(uint32_t k, uint32_t total) {
  if (!begin_fn_ || !step_fn_ || total == 0 || k >= total) return;
  const float pos = static_cast<float>(k) / (static_cast<float>(total) * 0.01f);
  step_fn_(static_cast<int32_t>(pos), std::string());
}

std::vector<std::string> CBlockStore::TableFileNames() const {
  std::vector<std::string> names;
  names.reserve(def_.BlocksNum + def_.IDBlocksNum + 1);
  for (uint32_t k = 0; k < data_cache_->block_count(); ++k) names.push_back(DataBlockName(static_cast<uint16_t>(k)));
  for (uint32_t k = 0; k < id_cache_->block_count(); ++k) names.push_back(IDBlockName(static_cast<uint16_t>(k)));
  names.push_back(def_.DefinitionFileName());
  return names;
}

int CBlockStore::StageSave() {
  InvalidateViews();
  if (!open_) return Fail(kBlockStoreWriteFailed);
  // Staging replaces and removes block files in the temporary folder.
  ForgetOpenBlockFiles();
  if (id_cache_->WriteDirty() != kBlockStoreOk || data_cache_->WriteDirty() != kBlockStoreOk)
    return Fail(kBlockStoreWriteFailed);
  const bool report = static_cast<bool>(begin_fn_);
  if (report) begin_fn_(100, PhaseText(kIdsStagingTable, "Archiviazione temporanea di %s"));
  const uint32_t data_blocks = data_cache_->block_count();
  const uint32_t total = data_blocks + id_cache_->block_count();
  int rc = kBlockStoreOk;
  for (uint32_t k = 0; k < total && rc == kBlockStoreOk; ++k) {
    const bool is_id = k >= data_blocks;
    const uint32_t n = is_id ? k - data_blocks : k;
    BlockCache& cache = is_id ? *id_cache_ : *data_cache_;
    if (!cache.InTemp(n)) {
      // The current version is in the main folder: copy it over whatever the
      // temporary folder holds under this name (or clear a stale file when
      // the block has never been written), so a commit moves only this table.
      const std::string name = is_id ? IDBlockName(static_cast<uint16_t>(n)) : DataBlockName(static_cast<uint16_t>(n));
      if (env_->FileExists(main_ + name)) {
        if (!CopyWholeFile(env_, main_ + name, temp_ + name)) rc = kBlockStoreWriteFailed;
      } else if (env_->FileExists(temp_ + name) && !env_->RemoveFile(temp_ + name)) {
        rc = kBlockStoreWriteFailed;
      }
    }
    if (report) Progress(k, total);
  }
  if (report && end_fn_) end_fn_();
  if (rc != kBlockStoreOk) return Fail(rc);
  return WriteDefinition(temp_);
}

namespace {

// Announces the commit's phases through the table's callbacks.
class TableCommitProgress : public CommitProgress {
 public:
  TableCommitProgress(const BlockStoreBeginFn& begin, const BlockStoreEndFn& end,
                      std::function<void(uint32_t)> step, std::vector<std::string> texts)
      : begin_(begin), end_(end), step_(std::move(step)), texts_(std::move(texts)) {}
  void BeginPhase(int phase) override {
    if (begin_) begin_(100, texts_[phase]);
  }
  void Step(uint32_t k) override {
    if (begin_) step_(k);
  }
  void EndPhase() override {
    if (begin_ && end_) end_();
  }

 private:
  const BlockStoreBeginFn& begin_;
  const BlockStoreEndFn& end_;
  std::function<void(uint32_t)> step_;
  std::vector<std::string> texts_;
};

}  // namespace

int CBlockStore::CommitSave() {
  InvalidateViews();
  if (!open_) return Fail(kBlockStoreWriteFailed);
  std::vector<std::string> names = TableFileNames();
  // The list index joins the table's commit when FlushLists staged it after
  // its last change, so records and lists move as one set.
  const bool with_lists = lists_ && lists_->header_staged();
  if (with_lists)
    for (std::string& n : lists_->StagedNames()) names.push_back(std::move(n));
  const uint32_t total = data_cache_->block_count() + id_cache_->block_count();
  TableCommitProgress progress(begin_fn_, end_fn_, [this, total](uint32_t k) { Progress(k, total); },
                               {PhaseText(res::kStrDeletingBackup, "Eliminazione di %s di riserva"),
                                PhaseText(res::kStrBackingUpTable, "Copia di riserva di %s"),
                                PhaseText(res::kStrStoringTable, "Archiviazione di %s")});
  // Every block file of the table moves (and moves back on a rollback).
  ForgetOpenBlockFiles();
  const int rc = CommitFiles(env_, {main_, temp_, backup_}, names, CommitMarkerName(defn_name_), &progress);
  ForgetOpenBlockFiles();
  if (rc != kBlockStoreOk) return Fail(rc);
  for (uint32_t k = 0; k < data_cache_->block_count(); ++k) data_cache_->SetInTemp(k, false);
  for (uint32_t k = 0; k < id_cache_->block_count(); ++k) id_cache_->SetInTemp(k, false);
  if (with_lists) lists_->MarkCommitted();
  return kBlockStoreOk;
}

int CBlockStore::SaveListIndex() {
  if (!lists_) return kBlockStoreOk;
  int rc = lists_->Flush();
  if (rc != kBlockStoreOk) return Fail(kBlockStoreWriteFailed);
  // The list files move: their pooled read handles go first.
  ForgetOpenBlockFiles();
  rc = CommitFiles(env_, {main_, temp_, backup_}, lists_->StagedNames(), CommitMarkerName(lists_->header_name()),
                   nullptr);
  if (rc != kBlockStoreOk) return Fail(rc);
  lists_->MarkCommitted();
  return kBlockStoreOk;
}

// ---- Bulk load ------------------------------------------------------------------

int CBlockStore::BeginBulkLoad() {
  if (!open_) return Fail(kBlockStoreWriteFailed);
  FileNameMask data_mask, id_mask;
  if (!data_mask.Parse(def_.FileMask + bulk_data_ext_) || !id_mask.Parse(def_.FileMask + bulk_id_ext_))
    return Fail(kBlockStoreWriteFailed);
  try {
    bulk_.data.assign(def_.BlockSize, 0);
    bulk_.ids.assign(def_.IDBlockSize, static_cast<char>(0xFF));
  } catch (const std::bad_alloc&) {
    bulk_ = Bulk();
    return Fail(kBlockStoreNoMemory);
  }
  bulk_.data_block = 0;
  bulk_.id_block = 0;
  bulk_.offset = 0;
  bulk_.index = 0;
  bulk_.active = true;
  return kBlockStoreOk;
}

WriteSpan CBlockStore::AppendRecord(uint32_t /*id*/, uint32_t size) {
  ++changes_;
  InvalidateViews();
  if (!bulk_.active || size > def_.BlockSize) {
    Fail(kBlockStoreWriteFailed);
    return {};
  }
  if (def_.BlockSize - bulk_.offset < size) {
    if (WriteBulkDataBlock() != kBlockStoreOk || bulk_.data_block == 0xFFFF) return {};
    std::fill(bulk_.data.begin(), bulk_.data.end(), 0);
    ++bulk_.data_block;
    bulk_.offset = 0;
  }
  if (bulk_.index == id_per_block_) {
    if (WriteBulkIDBlock() != kBlockStoreOk || bulk_.id_block == 0xFFFF) return {};
    std::fill(bulk_.ids.begin(), bulk_.ids.end(), static_cast<char>(0xFF));
    ++bulk_.id_block;
    bulk_.index = 0;
  }
  EncodeFixed32(bulk_.ids.data() + 4 * bulk_.index, (bulk_.offset << def_.BlockBits) | bulk_.data_block);
  ++bulk_.index;
  char* space = bulk_.data.data() + bulk_.offset;
  bulk_.offset += size;
  return WriteSpan(space, size, &epoch_);
}

int CBlockStore::WriteBulkDataBlock() {
  FileNameMask mask;
  if (!bulk_.active || !mask.Parse(def_.FileMask + bulk_data_ext_)) return Fail(kBlockStoreWriteFailed);
  const std::string path = main_ + mask.Format(bulk_.data_block);
  handles_->Forget(path);
  if (!env_->ReplaceFileContents(path, std::string_view(bulk_.data.data(), bulk_.data.size())))
    return Fail(kBlockStoreWriteFailed);
  return kBlockStoreOk;
}

int CBlockStore::WriteBulkIDBlock() {
  FileNameMask mask;
  if (!bulk_.active || !mask.Parse(def_.FileMask + bulk_id_ext_)) return Fail(kBlockStoreWriteFailed);
  const std::string path = main_ + mask.Format(bulk_.id_block);
  handles_->Forget(path);
  if (!env_->ReplaceFileContents(path, std::string_view(bulk_.ids.data(), bulk_.ids.size())))
    return Fail(kBlockStoreWriteFailed);
  return kBlockStoreOk;
}

int CBlockStore::EndBulkLoad() {
  if (!bulk_.active) return Fail(kBlockStoreWriteFailed);
  int rc = WriteBulkDataBlock();
  if (rc == kBlockStoreOk && bulk_.index > 0) rc = WriteBulkIDBlock();
  bulk_ = Bulk();
  return rc;
}

// ---- Trace dumps ----------------------------------------------------------------

std::string CBlockStore::HeaderDumpText() const {
  char line[160];
  std::string out = "Apertura oggetto " + display_name_ + "\n\n";
  auto add = [&](const char* name, unsigned long value) {
    std::snprintf(line, sizeof(line), "%s:  %lu\n", name, value);
    out += line;
  };
  auto add_text = [&](const char* name, const std::string& value) {
    out += name;
    out += ":  ";
    out += value;
    out += "\n";
  };
  const BlockStoreDefinition& d = def_;
  add("BlockSize", d.BlockSize);
  add("StartBlocks", d.StartBlocks);
  add("MaxBlocks", d.MaxBlocks);
  add("BlocksNum", d.BlocksNum);
  add("BlockBits", d.BlockBits);
  add("OffsetBits", d.OffsetBits);
  add("IDBlockSize", d.IDBlockSize);
  add("StartIDBlocks", d.StartIDBlocks);
  add("MaxIDBlocks", d.MaxIDBlocks);
  add("IDBlocksNum", d.IDBlocksNum);
  add("FixPartSize", d.FixPartSize);
  add("FixFieldsNum", d.FixFields.size());
  add("VarPartSize", d.VarPartSize);
  add("VarFieldsNum", d.VarFields.size());
  add("FreeBlock", d.FreeBlock);
  add("FreeOffset", d.FreeOffset);
  add_text("FileMask", d.FileMask);
  add_text("Extension", d.Extension);
  add_text("IDExt", d.IDExt);
  add_text("DefnFile", d.DefnFile);
  add("IDPerBlock", d.IDBlockSize / 4);
  add("VarPartStart", static_cast<unsigned long>(d.FixPartSize) + d.VarPartSize);
  add_text("PathName", main_);
  add_text("TmpPathName", temp_);
  add_text("BakPathName", backup_);
  return out;
}

void CBlockStore::DumpHeader() { ShowMessageBox(HeaderDumpText(), MB_OK); }

void CBlockStore::ReportMemory() {
  unsigned long phys_total = 0, phys_free = 0, virt_total = 0, virt_free = 0;
  struct sysinfo info;
  if (sysinfo(&info) == 0) {
    phys_total = static_cast<unsigned long>(static_cast<uint64_t>(info.totalram) * info.mem_unit / 1024);
    phys_free = static_cast<unsigned long>(static_cast<uint64_t>(info.freeram) * info.mem_unit / 1024);
  }
  // The address space of a 64-bit process (47 bits of user space) and what
  // this process has not mapped of it.
  virt_total = static_cast<unsigned long>((1ull << 47) / 1024);
  unsigned long pages = 0;
  std::ifstream statm("/proc/self/statm");
  if (statm >> pages) virt_free = virt_total - pages * (4096 / 1024);
  char text[256];
  std::snprintf(text, sizeof(text),
                "Fisica totale:  %lu KB\nFisica disponibile:  %lu KB\nVirtuale totale:  %lu KB\n"
                "Virtuale disponibile:  %lu KB",
                phys_total, phys_free, virt_total, virt_free);
  ShowMessageBox("Oggetto " + display_name_ + "\n\nSituazione della memoria dopo il caricamento\n\n" + text, MB_OK);
}

}  // namespace tebin
