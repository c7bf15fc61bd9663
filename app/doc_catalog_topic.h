// The catalogs on the map: the elements of the catalogs the selection names
// drawn in the overlay pass, one element redrawn in every view, and the
// element under a click.
#pragma once

#include <memory>
#include <string>

#include "catalog/draw/catalog_draw_host.h"
#include "catalog/draw/catalog_icons.h"
#include "catalog/draw/catalog_layer.h"
#include "catalog/draw/picture_cache.h"
#include "catalog/engine/zone_names.h"
#include "dispatch/drop_address.h"
#include "dispatch/tool_dispatcher.h"
#include "doc_topic.h"

namespace tebin {

class CDocData;

class DocCatalogTopic final : public CatalogDrawHost, public DocTopic {
 public:
  explicit DocCatalogTopic(CDocData* data);
  ~DocCatalogTopic() override;

  CatalogLayer& layer() { return layer_; }
  CatalogIcons& icons() { return icons_; }
  // The first element of the selection within `reach` of the position.
  bool FindElementAt(int32_t lon, int32_t lat, double reach, CatalogElement* element, uint16_t* catalog);
  // One element's icon and label in every map view of the document.
  void DrawElementInViews(uint16_t catalog, const CatalogElement& element);
  // The network changed (opened or closed): the zone namer follows it.
  void OnNetworkChanged();

  // What the element tools ask of the catalogs.
  uint16_t default_catalog() { return 0; }
  bool RunElementDialog(ElementDialogRequest* request) { return false; }
  void SendElement(uint16_t catalog, const CatalogElement& element) {}
  DropAddress FindAddressAtPoint(int32_t lon, int32_t lat) { return {}; }

  // CatalogDrawHost
  CCatalogSet* catalogs() override;
  const CElementConditionList& element_conditions() override;
  ElementMatchContext match_context() override;
  std::string image_folder() override;
  std::string DbErrorText(int code) override;

 private:
  CDocData* data_;
  PictureCache cache_;
  CatalogIcons icons_;
  CatalogLayer layer_;
  std::unique_ptr<NetZoneNamer> zones_;
};

}  // namespace tebin
