#include "app/doc_names_topic.h"

#include <QApplication>

#include "app/current_objects.h"
#include "app/doc_data.h"
#include "app/doc_route_topic.h"
#include "app/doc_tool_topic.h"
#include "foundation/geo/angle_text.h"
#include "app/kestrin_app.h"
#include "app/main_frame.h"
#include "view/places/goto_dialog.h"
#include "route/draw/route_markers.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

constexpr uint32_t kNoSuchAddress = 63001;  // "Indirizzo inesistente!"

// Asked at every row, so a box follows the document whose view is active.
class CurrentDocNameHost final : public NameComboHost {
 public:
  CNetDB* net() override {
    CDocData* data = GetCurrentDocData();
    return data ? data->net() : nullptr;
  }
  ElementNames* names() override {
    CDocData* data = GetCurrentDocData();
    return data ? data->names() : nullptr;
  }
};

}  // namespace

NameComboHost* CurrentDocumentNameHost() {
  static CurrentDocNameHost host;
  return &host;
}

DocNamesTopic::DocNamesTopic(CDocData* data) : data_(data) {}
DocNamesTopic::~DocNamesTopic() = default;

bool DocNamesTopic::HasPlaces() const { return data_->net() != nullptr && data_->names() != nullptr; }

PlaceSearch DocNamesTopic::Places() const { return PlaceSearch(*data_->net(), *data_->names()); }

uint32_t DocNamesTopic::StandingRadius() const { return data_->tools().pick_radii().StandingSearchRadius(); }

void DocNamesTopic::OnNetworkOpened() {
  // The go-to address of the map set's settings (checked against the
  // network when they were read).
  const DocSettings& settings = data_->route()->doc_settings();
  goto_address_ = PointAddress{};
  goto_address_.street = settings.gotoStreetId;
  goto_address_.zone = settings.gotoZone;
}

void DocNamesTopic::RefreshRadii() {
  // The address and snapping searches reach as far as a route pick at the
  // present zoom.
  if (ElementNames* names = data_->names()) {
    const PickRadii& radii = data_->tools().pick_radii();
    names->set_radii(SearchRadii{radii.StandingSearchRadius(), radii.SegmentSearchRadius()});
  }
}

bool DocNamesTopic::RunGotoDialog(GeoPoint* corner1, GeoPoint* corner2) {
  CNetDB* net = data_->net();
  if (!HasPlaces()) return false;
  if (!net->IsValidStreetId(goto_address_.street)) goto_address_.street = 0;
  if (!net->IsValidZoneRef(goto_address_.zone) || ZoneRefType(goto_address_.zone) == 0) goto_address_.zone = ZONE_TOWN;
  CGoToDlg dialog(data_, NameListScratch{data_->folders().temp}, QApplication::activeWindow());
  dialog.address = goto_address_;
  dialog.lon_text = goto_lon_text_;
  dialog.lat_text = goto_lat_text_;
  if (dialog.DoModal() != IDOK) return false;
  goto_address_ = dialog.address;
  goto_lon_text_ = dialog.lon_text;
  goto_lat_text_ = dialog.lat_text;
  KeepGotoAddress();
  GeoRect place;
  bool found = false;
  if (!dialog.lon_text.empty() && !dialog.lat_text.empty()) {
    place = GeoRect::Of(GeoPoint{ParseAngle(dialog.lon_text), ParseAngle(dialog.lat_text)});
    found = true;
  } else {
    found = Places().FindHouseNumber(goto_address_, kNearestRange | kStandardZone, &place);
  }
  if (!found) {
    ShowMessageBox(LoadResString(kNoSuchAddress), MB_OK | MB_ICONSTOP);
    return false;
  }
  if (auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame))) {
    if (net->header().Scala == 0) {
      frame->SetGotoText(data_->names()->GetStreetName(goto_address_.street, true));
    } else if (ZoneRefType(goto_address_.zone) == ZONE_TOWN) {
      frame->SetGotoText(data_->names()->GetTownName(ZoneRefId(goto_address_.zone), true));
    }
  }
  *corner1 = GeoPoint{place.west, place.north};
  *corner2 = GeoPoint{place.east, place.south};
  return true;
}

bool DocNamesTopic::FindPlace(const std::string& text, int index, GeoRect* rect) {
  return HasPlaces() && Places().FindPlace(text, index, rect);
}

void DocNamesTopic::RememberGotoPlace(const std::string& text) {
  if (!HasPlaces()) return;
  PointAddress place;
  if (!Places().AddressOfPlace(text, &place)) return;
  goto_address_.street = place.street;
  goto_address_.zone = place.zone;
  KeepGotoAddress();
  // The chosen place is where the next go-to leads, not a position typed
  // before it.
  ForgetGotoPosition();
}

void DocNamesTopic::ForgetGotoPosition() {
  goto_lon_text_.clear();
  goto_lat_text_.clear();
}

void DocNamesTopic::KeepGotoAddress() {
  DocSettings& settings = data_->route()->doc_settings();
  settings.gotoStreetId = goto_address_.street;
  settings.gotoZone = goto_address_.zone;
}

bool DocNamesTopic::RouteBetweenPlaces(const std::string& from, const std::string& to, int from_index,
                                       int to_index) {
  DocRouteTopic* route = data_->route();
  if (!HasPlaces() || route == nullptr) return false;
  const DefaultPointSetting& start = route->route_settings().defaultPoint;
  PointAddress default_from;
  default_from.street = start.streetId;
  default_from.house_number = start.houseNumber;
  default_from.zone = start.zone;
  RefreshRadii();
  PointAddress ends[2];
  switch (Places().RouteEnds(from, to, from_index, to_index, default_from, &ends[0], &ends[1])) {
    case PlaceSearch::Ends::kNoPlace: return false;
    case PlaceSearch::Ends::kNotLocated:
      route->commands().ClearRoute(false);
      return false;
    case PlaceSearch::Ends::kFound: break;
  }
  route->commands().ClearRoute(false);
  CPath& path = data_->path();
  for (const PointAddress& a : ends) {
    RouteStop stop;
    stop.networkId = data_->network().network_id();
    stop.streetId = a.street;
    stop.houseNumber = a.house_number;
    stop.segmentId = a.segment;
    stop.nodeId = a.node;
    stop.zone = a.zone;
    if (path.AppendStop(stop) != 0) {
      route->commands().ClearRoute(false);
      return false;
    }
  }
  route->commands().state().routeReady = path.IsReady();
  if (auto* view = dynamic_cast<CKestrinView*>(UpdateCurrentObjects())) view->InvalidateMapBitmap();
  route->commands().FindRouteAndShow();
  return true;
}

bool DocNamesTopic::GetRouteStopPosition(bool first, GeoPoint* out) {
  DocRouteTopic* route = data_->route();
  CPath& path = data_->path();
  if (route == nullptr || !route->commands().state().routeText) return false;
  if (!first && !path.routeDone()) return false;
  const auto& stops = path.workStops();
  const uint16_t index = first ? (path.reachDone() ? 0 : path.GetFirstStopIndex()) : path.GetLastStopIndex();
  if (index >= stops.size()) return false;
  const RouteStop& stop = stops[index];
  CKestrinApp* app = CKestrinApp::instance();
  NetworkEntry* entry = app ? app->networks().FindByNetworkId(stop.networkId) : nullptr;
  if (entry == nullptr || entry->net == nullptr || !entry->net->is_open()) {
    ShowMessageBox(LoadResString(res::kStrNetworkStopNoLonger), MB_OK | MB_ICONSTOP);
    return false;
  }
  return StopPosition(*entry->net, stop, out);
}

bool DocNamesTopic::SnapToNetwork(int32_t* lon, int32_t* lat) {
  if (!HasPlaces()) return false;
  RefreshRadii();
  return data_->names()->SnapToNetwork(lon, lat);
}

bool DocNamesTopic::FindAddressAtPoint(int32_t lon, int32_t lat, int max_level, PointAddress* out) {
  return HasPlaces() && Places().FindAddressAtPoint(lon, lat, max_level, StandingRadius(), out);
}

}  // namespace tebin
