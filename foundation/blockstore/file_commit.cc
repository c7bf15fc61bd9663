// Commit marker (main folder, the definition file's name + ".cmt"), little-endian:
//
//   0    4      "TBCM"
//   4    4      u32 n: names that move
//   8    ...    n entries:
//                 u8   1 when the main folder held an old version of the file
//                 u16  name length L (1..255)
//                 L    name bytes (no '/', '\\' or NUL; not "." or "..")
//
// Commit order: (0) delete the old backups of the names, (1) write the
// marker (synced), (2) move every old version main -> backup, (3) move every
// staged file (synced when written) temp -> main, then sync both folders,
// (4) remove the marker. Step 3 starts only after step 2
// has moved every old file, which makes the rollback exact: a name whose
// backup file exists had its old version moved away, so any main-folder
// file of that name is new; a name without a backup file still has its old
// version in the main folder when it had one, and any main-folder file of a
// name that had none is new.

#include "foundation/blockstore/file_commit.h"

#include <cerrno>

#include "foundation/blockstore/definition.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/scratch_files.h"

namespace tebin {
namespace {

constexpr char kMagic[4] = {'T', 'B', 'C', 'M'};

bool SafeName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

// Takes a new file out of the main folder.
bool PutAsideNew(Env* env, const CommitFolders& f, const std::string& name, bool keep_staged) {
  const std::string path = f.main + name;
  if (!env->FileExists(path)) return true;
  if (keep_staged && env->RenameFile(path, f.temp + name)) return true;
  return env->RemoveFile(path);
}

bool Rollback(Env* env, const CommitFolders& f, const std::vector<std::string>& names,
              const std::vector<uint8_t>& had_old, bool keep_staged) {
  bool ok = true;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    // Only a backup of the person's own is a previous version this commit
    // moved away; another account's file there is left alone.
    if (env->Open(f.backup + name, OpenMode::kReadOwn)) {
      if (!PutAsideNew(env, f, name, keep_staged) || !env->RenameFile(f.backup + name, f.main + name)) ok = false;
    } else if (!had_old[i]) {
      if (!PutAsideNew(env, f, name, keep_staged)) ok = false;
    }
  }
  return ok;
}

}  // namespace

std::string EncodeCommitMarker(const std::vector<std::string>& names, const std::vector<uint8_t>& had_old) {
  std::string out(kMagic, sizeof(kMagic));
  PutFixed32(&out, static_cast<uint32_t>(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    PutFixed8(&out, had_old[i] ? 1 : 0);
    PutFixed16(&out, static_cast<uint16_t>(names[i].size()));
    out += names[i];
  }
  return out;
}

bool DecodeCommitMarker(const std::string& bytes, std::vector<std::string>* names, std::vector<uint8_t>* had_old) {
  ByteReader in(bytes);
  std::string magic;
  uint32_t n = 0;
  if (!in.ReadBytes(4, &magic) || magic != std::string(kMagic, 4) || !in.ReadU32(&n)) return false;
  if (n > in.remaining() / 4) return false;  // each entry takes at least 1 + 2 + 1 bytes
  names->clear();
  had_old->clear();
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t flag = 0;
    uint16_t len = 0;
    std::string name;
    if (!in.ReadU8(&flag) || flag > 1 || !in.ReadU16(&len) || !in.ReadBytes(len, &name) || !SafeName(name))
      return false;
    names->push_back(std::move(name));
    had_old->push_back(flag);
  }
  return in.remaining() == 0;
}

int CommitFiles(Env* env, const CommitFolders& f, const std::vector<std::string>& all_names,
                const std::string& marker_name, CommitProgress* progress) {
  CommitProgress none;
  if (!progress) progress = &none;

  // Phase 0: the old backup goes. Nothing has changed if this fails.
  progress->BeginPhase(0);
  for (uint32_t k = 0; k < all_names.size(); ++k) {
    const std::string path = f.backup + all_names[k];
    if (env->FileExists(path) && !env->RemoveFile(path)) {
      progress->EndPhase();
      return kBlockStoreWriteFailed;
    }
    progress->Step(k);
  }
  progress->EndPhase();

  std::vector<std::string> names;
  std::vector<uint8_t> had_old;
  std::vector<uint32_t> step_of;
  for (uint32_t k = 0; k < all_names.size(); ++k) {
    if (!SafeName(all_names[k])) return kBlockStoreWriteFailed;
    // Only a file of the program's own is staged: a link planted at the
    // name is not, and never moves into the main folder.
    if (!env->Open(f.temp + all_names[k], OpenMode::kReadOwn)) continue;
    names.push_back(all_names[k]);
    had_old.push_back(env->FileExists(f.main + all_names[k]) ? 1 : 0);
    step_of.push_back(k);
  }
  // The new version of a file takes the old one's access (a new file's
  // where there was none) before the old one is moved away; a staged name
  // that holds no file of the program's own (a link planted there) stops
  // the commit before anything moves.
  for (const std::string& name : names)
    if (!env->TakeAccessOf(f.temp + name, f.main + name)) return kBlockStoreWriteFailed;
  const std::string marker = f.main + marker_name;
  if (!env->ReplaceFileContents(marker, EncodeCommitMarker(names, had_old), {}, FileKind::kWork))
    return kBlockStoreWriteFailed;

  auto fail = [&]() {
    progress->EndPhase();
    if (Rollback(env, f, names, had_old, /*keep_staged=*/true)) env->RemoveFile(marker);
    return kBlockStoreWriteFailed;
  };
  // Phase 1: the current version into the backup folder.
  progress->BeginPhase(1);
  for (size_t i = 0; i < names.size(); ++i) {
    if (had_old[i] && !env->RenameFile(f.main + names[i], f.backup + names[i])) return fail();
    progress->Step(step_of[i]);
  }
  progress->EndPhase();
  // Phase 2: the new version into the main folder.
  progress->BeginPhase(2);
  for (size_t i = 0; i < names.size(); ++i) {
    if (!env->RenameFile(f.temp + names[i], f.main + names[i])) return fail();
    progress->Step(step_of[i]);
  }
  progress->EndPhase();
  // The moves reach the disk before the marker that would undo them goes.
  if ((!f.backup.empty() && !env->SyncDir(f.backup)) || !env->SyncDir(f.main)) return fail();
  if (!env->RemoveFile(marker)) {
    // The marker would send the next open back to the old version; go back
    // to it now so the table and its files agree.
    if (Rollback(env, f, names, had_old, /*keep_staged=*/true)) env->RemoveFile(marker);
    return kBlockStoreWriteFailed;
  }
  env->SyncDir(f.main);  // a marker that comes back only rolls the set back
  return kBlockStoreOk;
}

bool RecoverCommit(Env* env, const CommitFolders& f, const std::string& marker_name, bool keep_staged) {
  const std::string marker = f.main + marker_name;
  // Nothing moves before the marker is in place, so a marker never put in
  // place undid nothing; a folder that keeps its scratch file loses nothing.
  RemoveOwnScratchOf(env, marker);
  if (!env->FileExists(marker)) return true;
  std::string bytes;
  std::vector<std::string> names;
  std::vector<uint8_t> had_old;
  if (!env->ReadFileToString(marker, &bytes, FileKind::kWork)) {
    // A link or a FIFO at the name is no marker of this program's.
    return NoOwnFileThere(errno);
  }
  if (!DecodeCommitMarker(bytes, &names, &had_old)) return false;
  if (!Rollback(env, f, names, had_old, keep_staged)) return false;
  return env->RemoveFile(marker);
}

}  // namespace tebin
