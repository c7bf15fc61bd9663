// CPrintParamsDlg (dialog 130 "Parametri di stampa"): the area to print,
// the size of the page tiles, the print zoom, the overlay switches, the
// frame with crosses and the page range. It recomputes the tile grid as the
// values change and hands the view a PrintJob when it ends with "&Stampa".
//
// One object serves every print of the program run (values are kept from
// one print to the next, whichever document prints); its owner reads its
// [Records] "PrintDialog" setting from the map-set file of the document
// that prints first, as it makes it, and writes it there as it ends.
#pragma once

#include <functional>
#include <string>

#include "foundation/geo/geo_point.h"
#include "view/print/print_layout.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"

namespace tebin {

class CTebinMap;

class CPrintParamsDlg : public Dialog {
 public:
  enum : int {
    kTileWidth = res::kCtlTileWidth,
    kTileHeight = res::kCtlTileHeight,
    kZoom = res::kCtlZoom,
    kWest = res::kCtlWest,
    kNorth = res::kCtlNorth,
    kEast = res::kCtlEast,
    kSouth = res::kCtlSouthEdit,
    kAcross = res::kCtlAcross,
    kDown = res::kCtlDown,
    kNetwork = res::kCtlPrintParamsRoadNetwork,
    kSigns = res::kCtlSigns,
    kFirstPage = res::kCtlPrintParamsPageEdit,
    kLastPage = res::kCtlPrintParamsToPageEdit,
    kDefineArea = res::kCtlDefineArea,
    kFilter = res::kCtlFilter,
    kCrosses = res::kCtlCrosses,
  };
  // How the dialog ended.
  enum class Outcome { kCancel, kPrint, kDefineArea };
  // The area of the network elements chosen by conditions; false when none.
  using AreaFilter = std::function<bool(GeoPoint* north_west, GeoPoint* south_east)>;

  CPrintParamsDlg();

  // Filled by the view before each run.
  void Setup(CTebinMap* map, const std::string& map_set_file, const PaperMetrics& paper, double view_zoom,
             GeoPoint north_west, GeoPoint south_east, bool preview, int unit_width, int unit_height);
  void SetAreaFilter(AreaFilter filter) { filter_ = std::move(filter); }

  // Runs the dialog modally.
  Outcome Run(QWidget* parent);
  // The job of the last "&Stampa".
  const PrintJob& job() const { return job_; }

  // Recomputes the tile grid from the controls (also on each change).
  void Recompute();

  // Reads and writes [Records] "PrintDialog" ("%d,%d": network, signs).
  void ReadSettings(const std::string& map_set_file);
  void WriteSettings(const std::string& map_set_file) const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnControlNotify(int id, int code) override;

 private:
  void ShowCorners();
  // Every typed value readable (sizes, scale, corners): else a message that
  // says what is expected, the focus on the box at fault with its text.
  bool CheckTypedValues();
  bool BuildJob();
  // The grid the values typed now give.
  struct Grid {
    GeoPoint north_west, south_east;
    double width_cm = 0, height_cm = 0, zoom = 10000;
    bool crosses = false;
    double tile_map_width = 0, tile_map_height = 0;
    int across = 1, down = 1;
  };
  // The four corners typed; false when one is unreadable or they enclose
  // no area (west not west of east, south not south of north).
  bool ReadCorners(GeoPoint* north_west, GeoPoint* south_east) const;
  // False when a value is unreadable; a tile larger than the paper is put
  // back to the paper's size, with the message that says so.
  bool ReadGrid(Grid* grid);
  // Puts the grid's page counts in their boxes.
  void ShowGrid();
  static double ReadNumber(const std::string& text);

  CTebinMap* map_ = nullptr;
  std::string map_set_file_;
  PaperMetrics paper_;
  AreaFilter filter_;
  Grid grid_;  // the grid of the last values accepted
  bool preview_ = false;
  int network_ = 0;
  int signs_ = 0;
  int first_page_ = 1;
  int last_page_ = 1;
  int unit_width_ = 0;
  int unit_height_ = 0;
  Outcome outcome_ = Outcome::kCancel;
  PrintJob job_;
};

}  // namespace tebin
