// Catalog and element icons: picture numbers of the catalog set's picture
// list, drawn from the map set's image folder through the picture cache
// with magenta transparent. The map layer, the catalog chooser and the
// element pages draw their icons here.
#pragma once

#include <cstdint>

#include "catalog/draw/catalog_draw_host.h"
#include "catalog/draw/picture_cache.h"

namespace tebin {

class CatalogIcons {
 public:
  // Both must outlive the icons.
  CatalogIcons(CatalogDrawHost* host, PictureCache* cache) : host_(host), cache_(cache) {}

  // Draws picture `number` into the rectangle. False when the number names
  // no picture (0, beyond the list, no list) or the file gives none.
  bool DrawCatalogIcon(uint32_t number, gdi::DeviceContext* dc, int x, int y, int width, int height);

 private:
  CatalogDrawHost* host_;
  PictureCache* cache_;
};

}  // namespace tebin
