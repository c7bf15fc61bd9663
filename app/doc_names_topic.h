// Finding places by name: the go-to dialog, the places of the route tool
// bar's boxes ("Da", "A", "Vai a"), the address at a map point and the
// search radii of the document's address searches.
#pragma once

#include <cstdint>
#include <string>

#include "app/doc_topic.h"
#include "foundation/geo/geo_point.h"
#include "netdb/naming/place_search.h"
#include "netdb/naming/point_address.h"

namespace tebin {

class CDocData;
class NameComboHost;

// The host of the name boxes built without a document of their own: the
// current map-set document's network and names (none without one). The
// application installs it for its whole life.
NameComboHost* CurrentDocumentNameHost();

class DocNamesTopic final : public DocTopic {
 public:
  explicit DocNamesTopic(CDocData* data);
  ~DocNamesTopic() override;

  void OnNetworkOpened() override;

  // Strumenti > Vai al Punto.. (through the map view): the place's corners,
  // true when a place was found. Shows "Indirizzo inesistente!" otherwise.
  bool RunGotoDialog(GeoPoint* corner1, GeoPoint* corner2);
  // The "Vai a" box: the rectangle of the place (index: the box's selected
  // mega index entry, or kNoMegaIndex).
  bool FindPlace(const std::string& text, int index, GeoRect* rect);
  // Remembers the place named by the text as the go-to address.
  void RememberGotoPlace(const std::string& text);
  // The map went to the go-to dialog's place: the next dialog shows the
  // address alone.
  void ForgetGotoPosition();
  // The "A" box: the route between the two places, computed and shown.
  // False when a place is missing or cannot be located (nothing happens,
  // or the route is cleared when the second one failed).
  bool RouteBetweenPlaces(const std::string& from, const std::string& to, int from_index, int to_index);
  // The position moved onto the nearest road within the wide radius.
  bool SnapToNetwork(int32_t* lon, int32_t* lat);
  // The nearest segment's address (FindAddressAtPoint).
  bool FindAddressAtPoint(int32_t lon, int32_t lat, int max_level, PointAddress* out);

  // The position of the displayed route's first or last stop (Ctrl+I,
  // Ctrl+F). A stop whose network is no longer registered is refused with
  // a message.
  bool GetRouteStopPosition(bool first, GeoPoint* out);

  const PointAddress& goto_address() const { return goto_address_; }

  // The address searches reach as far as a route pick at the present zoom;
  // called before each search, since the zoom changes under them.
  void RefreshRadii();

 private:
  // Null without an open network.
  bool HasPlaces() const;
  PlaceSearch Places() const;
  uint32_t StandingRadius() const;
  // The go-to address into the map set's settings ("GotoDlgCombo").
  void KeepGotoAddress();

  CDocData* data_;
  PointAddress goto_address_;
  // The position typed last and not gone to (outside the set), shown again
  // at the next go-to for the person to mend.
  std::string goto_lon_text_;
  std::string goto_lat_text_;
};

}  // namespace tebin
