#include "foundation/util/path_utils.h"

#include <unistd.h>

#include <climits>

#include "foundation/util/text_utils.h"
#include "tebin/core/hooks.h"
#include "tebin/core/path_text.h"
#include "tebin/core/paths.h"
#include "tebin/core/string_table.h"

namespace tebin {
namespace {

bool HasDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

std::string SplitPath(std::string_view path, unsigned parts) {
  std::string drive;
  if (HasDriveLetter(path)) {
    drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  const std::string folder = FolderOf(path);
  const std::string file = FileNameOf(path);
  const std::string ext = FileExtension(path);
  const std::string name = ext.empty() ? file : file.substr(0, file.size() - ext.size() - 1);

  std::string out;
  if (parts & kPathDrive) out += drive;
  if (parts & kPathFolder) out += folder;
  if (parts & kPathName) out += name;
  if ((parts & kPathExtension) && !ext.empty()) out += "." + ext;
  return out;
}

std::string FileNamePart(std::string_view path) { return FileNameOf(path); }

std::string FolderPart(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string GetProgramFolder() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  return FolderPart(std::string_view(buffer, static_cast<size_t>(n)));
}

std::optional<std::string> GetPathRoot(std::string_view path) {
  if (HasDriveLetter(path)) return std::string(path.substr(0, 2)) + "\\";
  if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') {
    // \\server\share\rest -> \\server\share
    const size_t server_end = path.find('\\', 2);
    if (server_end == std::string_view::npos || server_end == 2) return std::nullopt;
    const size_t share_end = path.find('\\', server_end + 1);
    if (share_end == server_end + 1 || server_end + 1 == path.size()) return std::nullopt;  // no share
    return std::string(path.substr(0, share_end));
  }
  if (!path.empty() && path[0] == '/') return "/";
  return std::nullopt;
}

bool StorablePath(std::string_view path, std::string_view file, std::string* stored) {
  if (PathToCp1252(path, stored)) return true;
  ShowMessageBox(FillPlaceholders(LoadResString(res::kStrPathNotStorable), {PathForText(path), PathForText(file)}),
                 MB_OK | MB_ICONEXCLAMATION);
  return false;
}

}  // namespace tebin
