#include "doc_catalog_topic.h"

#include "catalog/draw/element_pick.h"
#include "current_objects.h"
#include "doc_data.h"
#include "doc_route_topic.h"
#include "tebin/core/string_table.h"
#include "tebin/gdi/device_context.h"
#include "ui/kestrin_view.h"
#include "ui/network_commands.h"

namespace tebin {

DocCatalogTopic::DocCatalogTopic(CDocData* data)
    : data_(data), icons_(this, &cache_), layer_(this, &icons_, &data->route()->messages()) {}

DocCatalogTopic::~DocCatalogTopic() = default;

void DocCatalogTopic::OnNetworkChanged() {
  zones_.reset();
  if (data_->net() && data_->names()) zones_ = std::make_unique<NetZoneNamer>(*data_->net(), *data_->names());
}

bool DocCatalogTopic::FindElementAt(int32_t lon, int32_t lat, double reach, CatalogElement* element,
                                    uint16_t* catalog) {
  auto* view = dynamic_cast<CKestrinView*>(UpdateCurrentObjects());
  if (!view || !view->map_set_open()) return false;
  return tebin::FindElementAt(*this, view->viewport().VisibleArea(), lon, lat, reach, element, catalog);
}

void DocCatalogTopic::DrawElementInViews(uint16_t catalog, const CatalogElement& element) {
  data_->BeginViewScan();
  while (View* v = data_->NextMapView()) {
    auto* view = static_cast<CKestrinView*>(v);
    if (!view->map_set_open()) continue;
    std::unique_ptr<gdi::DeviceContext> dc = view->BeginWindowDrawing();
    layer_.DrawElement(OverlayTarget{dc.get(), &view->viewport(), view, nullptr}, catalog, element);
    dc.reset();
    view->InvalidateMapBitmap();
    view->RefreshScreen();
  }
  data_->route()->messages().Flush();
}

CCatalogSet* DocCatalogTopic::catalogs() { return data_->catalogs().opened() ? &data_->catalogs() : nullptr; }

const CElementConditionList& DocCatalogTopic::element_conditions() { return data_->element_selection(); }

ElementMatchContext DocCatalogTopic::match_context() {
  return ElementMatchContext{nullptr, zones_.get(), &data_->road_types()};
}

std::string DocCatalogTopic::image_folder() { return data_->folders().image; }

std::string DocCatalogTopic::DbErrorText(int code) {
  const DbErrorMessage message = DbErrorMessageOf(code);
  if (message.string_id) return LoadResString(message.string_id);
  return message.fixed_text ? message.fixed_text : std::string();
}

}  // namespace tebin
