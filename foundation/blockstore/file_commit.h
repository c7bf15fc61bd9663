// The commit of a staged set of files: the previous versions move from the
// main folder into the backup folder and the staged ones from the temporary
// folder into the main folder, under a marker file in the main folder that
// lists what moves. A commit that fails part way is rolled back at once; one
// interrupted by a crash is rolled back by RecoverCommit when the table next
// opens. Either way the main folder holds the whole old set or the whole
// new one. file_commit.cc draws the marker's layout.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tebin {

class Env;

struct CommitFolders {
  std::string main;
  std::string temp;
  std::string backup;
};

// Called at each phase of a commit: begin (phase 0 deleting the old backup,
// 1 moving the current version to the backup, 2 moving the new version in),
// then after each of the first `steps` names, then at the end of the phase.
class CommitProgress {
 public:
  virtual ~CommitProgress() = default;
  virtual void BeginPhase(int phase) {}
  virtual void Step(uint32_t k) {}
  virtual void EndPhase() {}
};

// Commits `names` (file names, no folders). Names with no file in the
// temporary folder are left alone: their main-folder file, when any, stays
// part of the committed set. Returns 0, or 3 when a delete, the marker or a
// move fails (the main folder is then rolled back to its previous set and
// the staged files are back in the temporary folder).
int CommitFiles(Env* env, const CommitFolders& folders, const std::vector<std::string>& names,
                const std::string& marker_name, CommitProgress* progress);

// Rolls back an interrupted commit whose marker lies in the main folder.
// Staged files found in the main folder move back to the temporary folder
// when `keep_staged` is set, otherwise they are deleted. True when there is
// no marker of this account's (another account's file, a link or a FIFO at
// the name is left alone and never obeyed) or the rollback completed (the
// marker is then gone); false for a damaged marker or a move that failed
// (the marker stays for another try). The scratch file of a marker whose
// writing was cut short goes too.
bool RecoverCommit(Env* env, const CommitFolders& folders, const std::string& marker_name, bool keep_staged);

// The marker's bytes for a set of names and their "old version existed"
// flags (exposed for tests).
std::string EncodeCommitMarker(const std::vector<std::string>& names, const std::vector<uint8_t>& had_old);
bool DecodeCommitMarker(const std::string& bytes, std::vector<std::string>* names, std::vector<uint8_t>* had_old);

}  // namespace tebin
