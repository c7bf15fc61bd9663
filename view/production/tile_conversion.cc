#include "view/production/tile_conversion.h"

#include <vector>

#include "rastermap/image/dib.h"
#include "rastermap/map/tebin_map.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids_shown.h"
#include "foundation/util/text_utils.h"

namespace tebin {

namespace {

bool CopyFileBytes(const std::string& from, const std::string& to, Env* env) {
  std::string bytes;
  return env->ReadFileToString(from, &bytes) && env->ReplaceFileContents(to, bytes);
}

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    const char a = text[text.size() - tail.size() + i];
    if ((a | 0x20) != (tail[i] | 0x20)) return false;
  }
  return true;
}

}  // namespace

int SortTileFolder(const std::string& folder, Env* env) {
  if (!env) env = Env::Default();
  std::vector<std::string> names;
  if (folder.empty() || !env->ListDir(folder, &names)) return 0;
  int copied = 0;
  for (const std::string& name : names) {
    if (!EndsWithNoCase(name, ".gif")) continue;
    const std::string stem = name.substr(0, name.size() - 4);
    const size_t bar = stem.rfind('_');
    if (bar == std::string::npos || bar + 1 >= stem.size()) continue;
    const std::string suffix = stem.substr(bar + 1);
    // A suffix is a folder name of its own: never a path.
    if (suffix == "." || suffix == ".." || suffix.find('/') != std::string::npos) continue;
    const std::string target_folder = JoinPath(folder, suffix);
    const std::string source = JoinPath(folder, name);
    const std::string target = JoinPath(target_folder, name);
    if (ResolvePath(source, env) == ResolvePath(target, env)) continue;
    if (!env->CreateDir(target_folder)) continue;
    if (CopyFileBytes(source, target, env)) ++copied;
  }
  return copied;
}

bool ConvertMapTile(CTebinMap* map, int i, const std::function<bool(const std::string&)>& ask) {
  if (!map || i < 0 || i >= map->total_maps()) return false;
  const std::string name = map->map_name(i);
  const std::string source = JoinPath(map->set_folder() + "cartine", FromWindowsPath(name));
  CDib dib(map->env());
  Palette palette;
  const PackedDib image = dib.LoadImageFile(source, &palette, true);
  if (image.empty()) return false;
  const bool to_tile = !EndsWithNoCase(name, ".teb");
  const std::string new_name = ReplaceExtension(name, to_tile ? "teb" : "bmp");
  if (ask && !ask(FillPlaceholders(LoadResString(res::kStrAskCreateFile, "Creazione di %s?"), {new_name})))
    return false;
  const std::string target = JoinPath(map->set_folder() + "cartine", FromWindowsPath(new_name));
  if (dib.SaveDib(image, target, to_tile ? CDib::kRmCoded : CDib::kBm) == 0) return false;
  return map->SetMapName(i, new_name) == kMapOk;
}

}  // namespace tebin
