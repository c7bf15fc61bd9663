// One printed page as a picture at screen resolution: the raster map of the
// page's block, the overlays over it, and with the frame option the crosses,
// the numbers of the neighbour pages and the title block under the map.
// The picture is then scaled onto the paper by map_printer.
#pragma once

#include <functional>

#include <QImage>

#include "foundation/geo/geo_point.h"
#include "view/print/print_layout.h"

namespace tebin {

class CTebinMap;
class MapTransform;
namespace gdi {
class DeviceContext;
}

class PageComposer {
 public:
  // Draws the document's overlays of one pass over the geographic rectangle
  // (north-west, south-east corners) through the transform.
  using OverlayDrawer =
      std::function<void(gdi::DeviceContext* dc, const MapTransform& transform, GeoPoint nw, GeoPoint se)>;

  // `map` must outlive the composer; `overlays` may be empty (no network).
  PageComposer(CTebinMap* map, const PrintJob& job, OverlayDrawer overlays);

  // The picture of page `page` (from 1). A picture that cannot be made is
  // null, with failure_text() set.
  QImage Compose(int page);
  const std::string& failure_text() const { return failure_; }

  // The size of "999" in the screen's default font, the job's unit text.
  static void UnitTextSize(int* width, int* height);

  // Title-block texts (also the lines the tests look for).
  static std::string PageTitle(int page);
  // The distance between title lines: the title font's cell height.
  static int TitleLineStep();

 private:
  void DrawBlock(gdi::DeviceContext* dc, const PageBlock& block);
  void DrawFrame(gdi::DeviceContext* dc, const PageBlock& block, int page);
  void DrawTitleBlock(gdi::DeviceContext* dc, const PageBlock& block, int page);

  CTebinMap* map_;
  PrintJob job_;
  OverlayDrawer overlays_;
  std::string failure_;
};

}  // namespace tebin
