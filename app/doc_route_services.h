// What the route dialogs ask of the documents: the stop editor's networks,
// names, catalogs and addresses (every open network, each through its own
// document data object) and the route parameters' fixed start address (the
// current document's network).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netdb/naming/point_address.h"
#include "route/dialogs/route_params_dlg.h"
#include "route/dialogs/route_stops_dlg.h"

namespace tebin {

class CDocData;
class CNetDB;
class ElementNames;

// The document data object of the open network `network_id`: `own` when it
// is its network, else the registry's entry; null when none is open.
CDocData* DocDataOfNetwork(CDocData* own, uint16_t network_id);

// Resolves a typed street ("name,type") and zone of `level` with a house
// number into `address`: -1 when a name lookup failed (its message shown),
// else the address search's result (0 none, 1 found, 2 nearest number) or 3
// when it left several candidates.
int ResolveTypedAddress(CNetDB& db, ElementNames& names, const std::string& street, const std::string& zone,
                        int level, uint16_t house, PointAddress* address);

class DocStopServices final : public RouteStopServices {
 public:
  explicit DocStopServices(CDocData* data) : data_(data) {}

  std::vector<Item> Networks() const override;
  NameSource Names(uint16_t network) override;
  std::string StreetName(uint16_t network, uint32_t street) const override;
  std::string ZoneName(uint16_t network, uint32_t zone) const override;
  std::string ElementText(uint16_t network, uint16_t catalog, uint32_t element) const override;
  std::vector<Item> Catalogs(uint16_t network) const override;
  bool Elements(uint16_t network, uint16_t catalog, std::vector<Item>* items) override;
  bool ElementAddress(uint16_t network, uint16_t catalog, uint32_t element, RouteStop* address) override;
  int FindAddress(uint16_t network, const std::string& street, const std::string& zone, int level, uint16_t house,
                  RouteStop* address) override;
  bool ChooseAddress(uint16_t network, RouteStop* address, std::string* zone_name) override;
  bool FixedStart(RouteStop* stop) override;
  bool SelectSegments(CSegmentConditionList* conditions) override;
  bool StopMatches(const CSegmentConditionList& conditions, const RouteStop& stop) override;

 private:
  CDocData* Of(uint16_t network) const { return DocDataOfNetwork(data_, network); }

  CDocData* data_;
};

class DocParamsServices final : public RouteParamsServices {
 public:
  explicit DocParamsServices(CDocData* data) : data_(data) {}

  int NetScaleLevel() const override;
  std::string StreetName(uint32_t street_id) const override;
  std::string ZoneName(uint32_t zone) const override;
  int FindAddress(const std::string& street, const std::string& zone, int level, uint16_t house,
                  DefaultPointSetting* point) override;
  bool ChooseAddress(DefaultPointSetting* point, std::string* zone_name) override;
  NameComboHost* name_host() override;
  NameListScratch name_scratch() const override;

 private:
  CDocData* data_;
};

}  // namespace tebin
