// Cutting the shown maps into new tiles ("intermediate maps"): a grid over
// an area of the set at a chosen scale; each tile is drawn from the set,
// saved in the tile format with the set's palette and appended to the set.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rastermap/map/map_types.h"
#include "rastermap/map/tebin_map.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

// Dialog 103 "Scegli come tagliare le bitmap".
class CCutBitmapsDlg : public Dialog {
 public:
  enum : int {
    kTemplate = res::kDlgCutBitmaps,
    kFileName = res::kCtlCutBitmapsNameFileEdit,
    kFolder = res::kCtlCutBitmapsFolder,
    kOffsetX = res::kCtlOffsetHorizontalEdit,
    kOffsetY = res::kCtlOffsetY,
    kWidth = res::kCtlCutBitmapsWidthEdit,
    kHeight = res::kCtlCutBitmapsHeightEdit,
    kScale = res::kCtlCutBitmapsScaleEdit,
    kFirstNumber = res::kCtlFirstNumber,
    kNetwork = res::kCtlCutBitmapsNetwork,
    kHoles = res::kCtlHoles,
    kOverwrite = res::kCtlOverwrite,
    kStructuresOnly = res::kCtlStructuresOnly
  };
  explicit CCutBitmapsDlg(QWidget* parent = nullptr) : Dialog(kTemplate, parent) {}

  std::string file_name;
  std::string folder;
  int32_t offset_x = 0;
  int32_t offset_y = 0;
  int32_t width = 0;
  int32_t height = 1;
  int32_t scale = 1;
  int32_t first_number = 1;
  int network = 0;
  int holes = 0;
  int overwrite = 0;
  int structures_only = 0;

 protected:
  void DoDataExchange(DataExchange& dx) override;
};

struct CutParams {
  std::string folder;  // Linux folder the tiles are written into
  int32_t offset_x = 0;
  int32_t offset_y = 0;
  int32_t width = 0;   // tile size in pixels
  int32_t height = 0;
  int32_t scale = 1;
  int32_t first_number = 1;
  bool overwrite = false;        // rewrite tiles that exist already
  bool structures_only = false;  // register the tiles without drawing them
};

// The grid of one cut: tile size in map units, columns and rows.
struct CutGrid {
  double tile_width = 0;
  double tile_height = 0;
  int64_t columns = 0;
  int64_t rows = 0;
};
CutGrid PlanCut(const PixelBox& area, const CutParams& params);

struct CutResult {
  bool ok = true;
  bool cancelled = false;
  std::string error;             // the message of a write failure
  std::vector<AppendedMap> maps;  // written or registered tiles
};

// Cuts `area` (map units) of `map`. `progress` gets each tile's text before
// it is cut and returns false to stop after the current tile. On success the
// tiles are appended to the set and its area files rewritten; after a write
// failure nothing is appended (the tiles written stay on disk). Tiles are
// written through the set's file system (map->env()), each one whole.
CutResult CutMaps(CTebinMap* map, const PixelBox& area, const CutParams& params,
                  const std::function<bool(const std::string&)>& progress);

}  // namespace tebin
