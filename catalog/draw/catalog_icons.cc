#include "catalog/draw/catalog_icons.h"

#include <string>

#include "catalog/engine/catalog_set.h"

namespace tebin {

bool CatalogIcons::DrawCatalogIcon(uint32_t number, gdi::DeviceContext* dc, int x, int y, int width, int height) {
  CCatalogSet* set = host_->catalogs();
  if (set == nullptr || number == 0) return false;
  const std::string name = set->GetPictureName(number);
  if (name.empty()) return false;
  return cache_->DrawPicture(host_->image_folder() + name, dc, x, y, width, height, true);
}

}  // namespace tebin
