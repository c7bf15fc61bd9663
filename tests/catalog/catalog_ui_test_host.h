// The catalog dialogs' host in the tests: errors recorded, pictures drawn
// through the picture cache as the document draws them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "catalog/draw/picture_cache.h"
#include "catalog/ui/catalog_ui_host.h"

namespace tebin::testing {

class CatalogTestHost : public CatalogUiHost {
 public:
  explicit CatalogTestHost(std::string image_folder = "/nonexistent/") : folder_(std::move(image_folder)) {}
  void ShowDbError(int code) override { errors.push_back(code); }
  std::string ImageFolder() const override { return folder_; }
  bool DrawPicture(QPainter* painter, const QRect& rect, const std::string& path, bool transparent) override {
    return DrawCachedPicture(&cache, painter, rect, path, transparent);
  }

  std::vector<int> errors;
  PictureCache cache;

 private:
  std::string folder_;
};

}  // namespace tebin::testing
