#include "app/lateral_overview.h"

#include <QImage>

#include "rastermap/map_draw/map_drawer.h"
#include "tebin/gdi/device_context.h"
#include "view/ui/kestrin_view.h"
#include "view/ui/map_view_host.h"

namespace tebin {

OverviewInfo OverviewPlace(double set_width, double set_height) {
  OverviewInfo place;
  if (set_width <= 0 || set_height <= 0) return place;
  place.scale = set_width > set_height ? set_width * 10000 / kOverviewWidth : set_height * 10000 / kOverviewHeight;
  place.width = static_cast<int>(set_width * 10000 / place.scale);
  place.height = static_cast<int>(set_height * 10000 / place.scale);
  return place;
}

void BuildOverview(CKestrinView* view) {
  MapViewHost* host = view ? view->host() : nullptr;
  if (!host || !view->map_set_open()) return;
  const Viewport& viewport = view->viewport();
  OverviewInfo info = OverviewPlace(viewport.set_width(), viewport.set_height());
  if (info.scale <= 0) return;
  info.origin_x = viewport.origin_x();
  info.origin_y = viewport.origin_y();
  QImage& picture = host->overview_picture();
  if (picture.isNull()) {
    picture = QImage(kOverviewWidth, kOverviewHeight, QImage::Format_RGB32);
    const uint32_t colour = host->overview_background();  // COLORREF: 0x00BBGGRR
    picture.fill(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    gdi::DeviceContext dc(&picture);
    DrawMap(host->raster_map(), &dc, 0, 0, info.width, info.height, info.origin_x, info.origin_y,
            viewport.set_width(), viewport.set_height(), info.scale);
  }
  info.picture = &picture;
  host->SetOverview(info);
}

void ShowViewOnLateralBar(CKestrinView* view) {
  MapViewHost* host = view ? view->host() : nullptr;
  if (!host || !view->map_set_open()) return;
  BuildOverview(view);
  const Viewport& viewport = view->viewport();
  host->SetViewMark(viewport.origin_x() + viewport.map_offset(Axis::kX),
                    viewport.origin_y() + viewport.map_offset(Axis::kY));
  host->ShowScale(view->zoom());
}

}  // namespace tebin
