#include "blockstore/file_ops.h"

#include "tebin/core/env.h"

namespace tebin {

bool WriteFileReplacing(Env* env, const std::string& path, const char* data, size_t n,
                        const std::string& scratch) {
  auto file = env->Open(scratch, OpenMode::kCreate);
  if (!file) return false;
  bool ok = file->WriteAt(0, data, n);
  ok = file->Close() && ok;
  file.reset();
  if (ok) ok = env->RenameFile(scratch, path);
  if (!ok) env->RemoveFile(scratch);
  return ok;
}

bool CopyWholeFile(Env* env, const std::string& from, const std::string& to) {
  std::string bytes;
  if (!env->ReadFileToString(from, &bytes)) return false;
  return WriteFileReplacing(env, to, bytes, to + ".tmp~");
}

}  // namespace tebin
