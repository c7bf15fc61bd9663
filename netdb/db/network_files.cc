#include "netdb/db/network_files.h"

#include <sys/stat.h>

#include "tebin/core/cp1252.h"
#include "tebin/core/paths.h"

namespace tebin {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(Cp1252ToLower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

FileIdentity FileIdentity::Of(Env* env, const std::string& path) {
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
  return identity;
}

NetworkFileIdentities NetworkFileIdentities::Take(Env* env, const std::string& folder,
                                                  const std::vector<std::string>& names) {
  NetworkFileIdentities taken;
  for (const std::string& name : names) taken.files_[name] = FileIdentity::Of(env, folder + name);
  return taken;
}

std::vector<std::string> NetworkFileIdentities::ChangedSince(const NetworkFileIdentities& earlier,
                                                             const std::set<std::string>& ignored) const {
  std::vector<std::string> changed;
  for (const auto& [name, identity] : files_) {
    if (ignored.count(Lower(name))) continue;
    const auto before = earlier.files_.find(name);
    if (!(identity == (before == earlier.files_.end() ? FileIdentity{} : before->second))) changed.push_back(name);
  }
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
  if (!ReadsOnly(mode)) Note(path);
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
