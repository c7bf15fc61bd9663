// The route stop editor (template 2013): the stop list of a route, each stop
// an address of one of the open networks or a catalog element's address,
// with a stop time and four parameter texts. The opener fills the members,
// runs it and takes `stops`, `saved_stops`, `conditions`, `route_name`,
// `optimal_sequence`, `zone_level` and `column_widths` back only on IDOK
// (Conferma or Calcola, the latter also setting `compute`). The editor works
// on its own copy of the stops.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <memory>

#include "netdb/naming/point_address.h"
#include "netdb/ui/name_search.h"
#include "foundation/conditions/condition_list.h"
#include "route/engine/route_stop.h"
#include "tebin/ui/dialog.h"

class QComboBox;
class QTreeWidget;

namespace tebin {

// What the editor needs of the open networks and their catalogs (the
// document data objects are not part of this layer). Addresses travel in
// the address fields of a RouteStop (street, house number, segment, node,
// zone). Every member the editor relies on is the document's to give.
class RouteStopServices {
 public:
  struct Item {
    std::string text;
    uint32_t data = 0;
  };
  virtual ~RouteStopServices() = default;

  // The open networks (data = network id).
  virtual std::vector<Item> Networks() const = 0;
  // What the Nome and Via boxes list for a network: the names of its
  // document (a null host lists none) and the folder of the lists' working
  // files.
  struct NameSource {
    NameComboHost* host = nullptr;
    NameListScratch scratch;
  };
  virtual NameSource Names(uint16_t network) = 0;
  // Street name with its type, zone name with its parents; "" when unknown.
  virtual std::string StreetName(uint16_t network, uint32_t street) const = 0;
  virtual std::string ZoneName(uint16_t network, uint32_t zone) const = 0;
  // "catalog, element" of a catalog stop; empty when unknown.
  virtual std::string ElementText(uint16_t network, uint16_t catalog, uint32_t element) const = 0;
  // The catalogs of a network (data = catalog id).
  virtual std::vector<Item> Catalogs(uint16_t network) const = 0;
  // The elements of a catalog (data = element id); false on a read error
  // (the service shows its message).
  virtual bool Elements(uint16_t network, uint16_t catalog, std::vector<Item>* items) = 0;
  // The address nearest to an element's position, with the element's house
  // number; false when none.
  virtual bool ElementAddress(uint16_t network, uint16_t catalog, uint32_t element, RouteStop* address) = 0;
  // Resolves a typed address: -1 a name lookup failed (message shown),
  // 0 no such address, 1 found, 2 only a nearest point, 3 several
  // candidates (ChooseAddress).
  virtual int FindAddress(uint16_t network, const std::string& street, const std::string& zone, int level,
                          uint16_t house, RouteStop* address) = 0;
  // One of the candidates of the last FindAddress in `network`; false when
  // none was chosen. `zone_name` receives the chosen zone's name.
  virtual bool ChooseAddress(uint16_t network, RouteStop* address, std::string* zone_name) = 0;
  // The document's fixed start point resolved into an address stop
  // (network id and address); false when it does not resolve.
  virtual bool FixedStart(RouteStop* stop) = 0;
  // Runs the segment selection dialog on the conditions; true on Conferma
  // (the conditions then hold the user's list).
  virtual bool SelectSegments(CSegmentConditionList* conditions) = 0;
  // Whether the stop's node or segment matches the conditions, in the
  // stop's own network.
  virtual bool StopMatches(const CSegmentConditionList& conditions, const RouteStop& stop) = 0;
};

class CRouteStopsDlg : public Dialog {
 public:
  explicit CRouteStopsDlg(RouteStopServices* services, QWidget* parent = nullptr);

  // Set by the opener; the ones marked * are taken back after IDOK.
  std::string title;                           // "Nuovo Percorso" or "Modifica Percorso"
  std::string route_name;                      // *
  std::vector<RouteStop> stops;                // *
  // * The whole list while a segment selection filters `stops`; empty when
  // no filter is active.
  std::vector<RouteStop> saved_stops;
  CSegmentConditionList conditions;            // * of the last selection
  std::array<std::string, 4> param_names;      // labels of the four texts
  uint8_t default_hours = 0, default_minutes = 0;
  uint8_t fixed_start = 0;
  uint8_t optimal_sequence = 0;                // *
  uint8_t zone_level = 2;                      // * 1 locality .. 6 nation
  std::array<int32_t, 6> column_widths{{30, 80, 120, 120, 50, 120}};  // *
  uint8_t compute = 0;                         // set by Calcola

  bool filter_active() const { return !saved_stops.empty(); }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnOK() override;
  void OnPaint(QPainter& painter) override;

 private:
  QTreeWidget* list() const;
  QComboBox* Box(int id) const;
  uint16_t NetworkId() const;
  int SelectedRow() const;
  void ClearSelection();
  std::vector<std::string> RowTexts(size_t index) const;
  void FillList();
  void RenumberFrom(int row);
  void ApplyNetwork();
  void SetupZoneList();
  void FillElements();
  void OnElementChosen();
  void ShowAddress(const RouteStop& address);
  void ShowStop(const RouteStop& stop);
  void EnableCatalogBoxes();
  void UpdateButtons();
  bool ValidateAddress(RouteStop* address);
  // Whether the address boxes (network, street, zone and its level, house
  // number) still say what ShowAddress wrote for the stop.
  bool ShowsAddressOf(const RouteStop& stop) const;
  RouteStop MakeStop(const RouteStop& address) const;
  void Add();
  void Modify();
  void Delete();
  void Select();
  void Unselect();
  void AfterChange();
  bool Confirm();

  RouteStopServices* services_;
  // The name boxes list the names of the network chosen in Cartina.
  std::unique_ptr<CElementCombo> zone_box_;  // 3203
  std::unique_ptr<CStreetCombo> street_box_;  // 3202
  std::unique_ptr<NameSearch> search_;
  PointAddress typed_;  // what the boxes' lookups found
  // The place of the catalog element chosen last: its own position on the
  // network, which its address text (a street and a number) would miss.
  RouteStop element_place_;
  bool element_placed_ = false;
  bool elements_filled_ = false;
  bool selecting_ = false;
  uint8_t hours_ = 0, minutes_ = 0;
  uint16_t house_ = 0;
  std::array<std::string, 4> texts_;
  int kind_ = 0;  // 0 address, 1 catalog element
};

}  // namespace tebin
