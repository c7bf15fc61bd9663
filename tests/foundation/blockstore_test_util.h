// Shared vocabulary of the block-store tests: a small table with fixed,
// optional and length-prefixed fields, a folder triple, and an Env that
// fails chosen file operations.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "blockstore/block_store.h"
#include "support/temp_dir.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"

namespace tebin::testing {

// Fields: 0 "Id" u32 fixed, 1 "Flags" u16 fixed, 2 "A" 8 bytes optional,
// 3 "B" 4 bytes optional, 4 "C" length-prefixed (255) optional.
enum : uint16_t { kId = 0, kFlags = 1, kA = 2, kB = 3, kC = 4 };

class TestTable : public CBlockStore {
 public:
  explicit TestTable(Env* env = nullptr) : CBlockStore(5, env) {
    SetFieldSize(kId, 4);
    SetFieldName(kId, "Id");
    SetFieldSize(kFlags, 2);
    SetFieldName(kFlags, "Flags");
    SetFieldSize(kA, 8);
    SetFieldName(kA, "A");
    SetFieldSize(kB, 4);
    SetFieldName(kB, "B");
    SetFieldSize(kC, 255, true);
    SetFieldName(kC, "C");
    SetDisplayName("Prove");
    SetBulkExtensions("dbk", "ibk");
    SetListHeaderSize(8);
  }
};

// FixFields {0, 1} (6 bytes), VarFields {2, 3, 4}, one presence byte, so
// VarPartStart is 7. Files "TST00000.dat" / "TST00000.idx", definition "def.dat".
inline BlockStoreDefinition TestDefinition(uint32_t block_size = 256, uint32_t id_block_size = 16,
                                           uint16_t max_blocks = 16, uint16_t max_id_blocks = 16) {
  BlockStoreDefinition d;
  d.BlockSize = block_size;
  d.StartBlocks = 1;
  d.MaxBlocks = max_blocks;
  d.BlocksNum = 1;
  d.BlockBits = 16;
  d.OffsetBits = 16;
  d.IDBlockSize = id_block_size;
  d.StartIDBlocks = 1;
  d.MaxIDBlocks = max_id_blocks;
  d.IDBlocksNum = 0;
  d.FixPartSize = 6;
  d.FixFields = {kId, kFlags};
  d.VarPartSize = 1;
  d.VarFields = {kA, kB, kC};
  d.FreeBlock = 0;
  d.FreeOffset = 0;
  d.FileMask = "TST%05hu.";
  d.Extension = "dat";
  d.IDExt = "idx";
  d.DefnFile = "def.";
  return d;
}

// main/, tmp/ and bak/ under a fresh temporary folder.
struct Folders {
  TempDir dir;
  std::string main = dir.path() + "main/";
  std::string tmp = dir.path() + "tmp/";
  std::string bak = dir.path() + "bak/";
  Folders() {
    Env::Default()->CreateDir(main);
    Env::Default()->CreateDir(tmp);
    Env::Default()->CreateDir(bak);
  }
};

inline std::string U32(uint32_t v) {
  std::string s;
  PutFixed32(&s, v);
  return s;
}
inline std::string U16(uint16_t v) {
  std::string s;
  PutFixed16(&s, v);
  return s;
}
// A length-prefixed value: u16 length, then the bytes.
inline std::string Prefixed(const std::string& text) { return U16(static_cast<uint16_t>(text.size())) + text; }

// An Env over the real file system that fails chosen operations.
// Mutating operations (opening for writing, writes, renames, removals) are
// counted from 0; `fail_at` fails that one, and with `crash` every later one
// too, as if the process died there. `fail_reads` fails that many opens for
// reading of files that exist.
class FaultEnv : public Env {
 public:
  int fail_at = -1;
  bool crash = false;
  int fail_reads = 0;
  int ops = 0;
  int failures = 0;

  void Reset(int at, bool crash_mode) {
    fail_at = at;
    crash = crash_mode;
    ops = 0;
    failures = 0;
  }

  bool Tick() {
    const int n = ops++;
    const bool fail = fail_at >= 0 && (crash ? n >= fail_at : n == fail_at);
    if (fail) ++failures;
    return !fail;
  }

  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override {
    if (mode == OpenMode::kRead) {
      if (fail_reads > 0 && base_->FileExists(path)) {
        --fail_reads;
        return nullptr;
      }
      return base_->Open(path, mode);
    }
    if (!Tick()) return nullptr;
    auto file = base_->Open(path, mode);
    if (!file) return nullptr;
    return std::make_unique<File>(this, std::move(file));
  }
  bool FileExists(const std::string& path) override { return base_->FileExists(path); }
  bool IsDirectory(const std::string& path) override { return base_->IsDirectory(path); }
  int64_t FileSize(const std::string& path) override { return base_->FileSize(path); }
  bool RenameFile(const std::string& from, const std::string& to) override {
    return Tick() && base_->RenameFile(from, to);
  }
  bool RemoveFile(const std::string& path) override { return Tick() && base_->RemoveFile(path); }
  bool CreateDir(const std::string& path) override { return base_->CreateDir(path); }
  bool RemoveDir(const std::string& path) override { return base_->RemoveDir(path); }
  bool ListDir(const std::string& path, std::vector<std::string>* names) override {
    return base_->ListDir(path, names);
  }

 private:
  class File : public FileHandle {
   public:
    File(FaultEnv* env, std::unique_ptr<FileHandle> base) : env_(env), base_(std::move(base)) {}
    bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override { return base_->ReadAt(offset, buf, n, got); }
    bool WriteAt(uint64_t offset, const void* data, size_t n) override {
      return env_->Tick() && base_->WriteAt(offset, data, n);
    }
    bool Append(const void* data, size_t n) override { return env_->Tick() && base_->Append(data, n); }
    bool Truncate(uint64_t size) override { return base_->Truncate(size); }
    bool Sync() override { return base_->Sync(); }
    int64_t Size() override { return base_->Size(); }
    bool Close() override { return base_->Close(); }

   private:
    FaultEnv* env_;
    std::unique_ptr<FileHandle> base_;
  };

  Env* base_ = Env::Default();
};

}  // namespace tebin::testing
