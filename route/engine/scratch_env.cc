#include "route/engine/scratch_env.h"

namespace tebin {

namespace {

// A file of the base Env whose Sync does nothing.
class ScratchFile final : public FileHandle {
 public:
  explicit ScratchFile(std::unique_ptr<FileHandle> file) : file_(std::move(file)) {}
  bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override { return file_->ReadAt(offset, buf, n, got); }
  bool WriteAt(uint64_t offset, const void* data, size_t n) override { return file_->WriteAt(offset, data, n); }
  bool Append(const void* data, size_t n) override { return file_->Append(data, n); }
  bool Truncate(uint64_t size) override { return file_->Truncate(size); }
  bool Reserve(uint64_t size) override { return file_->Reserve(size); }
  bool Sync() override { return true; }
  int64_t Size() override { return file_->Size(); }
  bool Close() override { return file_->Close(); }
  void TakeAccessOf(const std::string& original) override { file_->TakeAccessOf(original); }

 private:
  std::unique_ptr<FileHandle> file_;
};

}  // namespace

std::unique_ptr<FileHandle> ScratchEnv::Open(const std::string& path, OpenMode mode) {
  auto file = base()->Open(path, mode);
  if (!file) return nullptr;
  return std::make_unique<ScratchFile>(std::move(file));
}

}  // namespace tebin
