#include "netdb/db/network_files.h"

#include <sys/stat.h>

#include "netdb/db/net_db.h"
#include "netdb/tables/table_fields.h"
#include "tebin/core/cp1252.h"
#include "tebin/core/paths.h"

namespace tebin {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(Cp1252ToLower(static_cast<unsigned char>(c)));
  return out;
}

FileIdentity IdentityOf(Env* env, const std::string& path) {
  FileIdentity identity;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // A file system of the program's own (tests) still tells sizes apart.
    identity.size = env->FileSize(path);
    return identity;
  }
  identity.device = st.st_dev;
  identity.inode = st.st_ino;
  identity.size = st.st_size;
  identity.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return identity;
}

}  // namespace

bool IsNetworkFileName(const std::string& name) {
  const std::string lower = Lower(name);
  for (const char* named : {kHeaderFile, kHyperLinkFile, kTownStreetFile})
    if (lower == named) return true;
  for (const char* list : kDeletionListFiles)
    if (lower == list) return true;
  // Block, id and index files of the tables, the name indexes among them.
  const std::string extension = Lower(FileExtension(lower));
  if (extension == "ids" || extension == "ndx" || extension == "ndh") return true;
  for (int t = 0; t < kNetTables; ++t)
    if (extension == GetTableTraits(t).extension) return true;
  return false;
}

NetworkFileIdentities NetworkFileIdentities::Take(Env* env, const std::string& folder) {
  NetworkFileIdentities taken;
  std::vector<std::string> names;
  if (!env->ListDir(folder, &names)) return taken;
  for (const std::string& name : names) {
    if (!IsNetworkFileName(name) || env->IsDirectory(folder + name)) continue;
    taken.files_[name] = IdentityOf(env, folder + name);
  }
  return taken;
}

std::vector<std::string> NetworkFileIdentities::ChangedSince(const NetworkFileIdentities& earlier,
                                                             const std::set<std::string>& ignored) const {
  std::vector<std::string> changed;
  auto counts = [&](const std::string& name) { return !ignored.count(Lower(name)); };
  for (const auto& [name, identity] : files_) {
    const auto before = earlier.files_.find(name);
    if (counts(name) && (before == earlier.files_.end() || !(before->second == identity))) changed.push_back(name);
  }
  for (const auto& [name, identity] : earlier.files_)
    if (!files_.count(name) && counts(name)) changed.push_back(name);
  return changed;
}

void OwnWritesEnv::Watch(const std::string& folder) {
  folder_ = Lower(folder);
  written_.clear();
}

void OwnWritesEnv::Note(const std::string& path) {
  if (!folder_.empty() && Lower(FolderOf(path)) == folder_) written_.insert(Lower(FileNameOf(path)));
}

std::unique_ptr<FileHandle> OwnWritesEnv::Open(const std::string& path, OpenMode mode) {
  if (mode != OpenMode::kRead) Note(path);
  return ForwardingEnv::Open(path, mode);
}

bool OwnWritesEnv::RenameFile(const std::string& from, const std::string& to) {
  Note(from);
  Note(to);
  return ForwardingEnv::RenameFile(from, to);
}

bool OwnWritesEnv::RemoveFile(const std::string& path) {
  Note(path);
  return ForwardingEnv::RemoveFile(path);
}

}  // namespace tebin
