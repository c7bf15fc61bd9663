// The catalog layer of the overlay pass: the elements of the catalogs the
// document's element selection names, each drawn as its icon (hot spot on
// its position) and a label clipped to its catalog's label box.
//
// A catalog that cannot be opened is noted in the pass's messages (shown
// once after painting), never in a box raised while drawing; an icon that
// cannot be drawn leaves message 63040 in the status bar, once per pass.
//
//   CatalogLayer layer(&host, &icons, &messages);
//   layer.DrawElements(target, rect);   // each target of the pass
//   messages.Flush();                   // after painting
#pragma once

#include <cstdint>

#include "catalog/draw/catalog_draw_host.h"
#include "catalog/draw/catalog_icons.h"
#include "foundation/geo/geo_point.h"
#include "view/overlay/overlay_target.h"
#include "view/route_draw/overlay_messages.h"

namespace tebin {

struct CatalogRecord;
struct CatalogElement;

// The icon's box and the hot spot placed on the element's position.
inline constexpr int kCatalogIconWidth = 25;
inline constexpr int kCatalogIconHeight = 32;
inline constexpr int kCatalogIconHotX = 12;
inline constexpr int kCatalogIconHotY = 16;
// Window points are clamped to this, as the drawing coordinates are 16-bit.
inline constexpr int32_t kCatalogWindowLimit = 16000;

// The window box (right and bottom exclusive) an element of `record`'s
// catalog drawn at `at` covers at most: its icon and its label's box.
gdi::Rect CatalogElementBox(const CatalogRecord& record, const WindowPoint& at);

class CatalogLayer {
 public:
  // All must outlive the layer.
  CatalogLayer(CatalogDrawHost* host, CatalogIcons* icons, OverlayMessages* messages)
      : host_(host), icons_(icons), messages_(messages) {}

  // Every element of the selected catalogs whose position lies in `rect`
  // (edges included) and that satisfies the selection. Escape ends it.
  void DrawElements(const OverlayTarget& target, const GeoRect& rect);
  // The icon and label of one element of catalog `catalog`.
  void DrawElement(const OverlayTarget& target, uint16_t catalog, const CatalogElement& element);

 private:
  void Draw(const OverlayTarget& target, uint16_t catalog, const CatalogRecord& record,
            const CatalogElement& element);
  void DrawLabel(gdi::DeviceContext* dc, const WindowPoint& at, uint16_t catalog, const CatalogRecord& record,
                 const CatalogElement& element);
  void ReportBadPicture();

  CatalogDrawHost* host_;
  CatalogIcons* icons_;
  OverlayMessages* messages_;
  bool bad_picture_reported_ = false;
};

}  // namespace tebin
