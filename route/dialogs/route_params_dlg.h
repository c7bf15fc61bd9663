// The route parameters dialog (template 2055): a tab control carrying the
// departure, standard, coefficient, vehicles and speed-up pages, plus the
// reachability-zone page that is built, loaded, validated and collected but
// has no tab. The dialog edits a copy of the document's route settings; the
// opener copies `settings`, `route_type` and `current_tab` back only when
// DoModal returns IDOK. Salva writes "pathparm.dat" from the pages' values
// without closing and without touching the document.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "netdb/names/name_lists.h"
#include "netdb/naming/point_address.h"
#include "route/engine/route_params.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"

class QComboBox;
class QTreeWidget;

namespace tebin {

class CElementCombo;
class CFillSwatch;
class CPageTabCtrl;
class CStreetCombo;
class Env;
class NameComboHost;
class NameSearch;

// What the pages need from the document of the current network (its
// document data object is not part of this layer).
class RouteParamsServices {
 public:
  virtual ~RouteParamsServices() = default;
  // Non-zero for a wide-area network: only the first three time bands of
  // the first weekday row and of the atmospheric row apply.
  virtual int NetScaleLevel() const = 0;
  // Street name with its type, and the zone name with its parents.
  virtual std::string StreetName(uint32_t street_id) const = 0;
  virtual std::string ZoneName(uint32_t zone) const = 0;
  // Resolves a typed address into `point`: -1 the street or zone lookup
  // failed (it showed its own message), 0 no such address, 1 found,
  // 2 only a nearest point exists, 3 several candidates (ChooseAddress).
  virtual int FindAddress(const std::string& street, const std::string& zone, int level, uint16_t house,
                          DefaultPointSetting* point) = 0;
  // Lets the user pick one of the candidates of the last FindAddress;
  // false when none was chosen. `zone_name` receives the chosen zone's name.
  virtual bool ChooseAddress(DefaultPointSetting* point, std::string* zone_name) = 0;
  // What the street and zone boxes list: the names of the current document
  // (null: none) and the folder their working lists page into.
  virtual NameComboHost* name_host() = 0;
  virtual NameListScratch name_scratch() const = 0;
};

// Tab "Partenza": departure time and day, vehicle, route type, weights.
class CRouteDeparturePage : public Dialog {
 public:
  CRouteDeparturePage(RouteSettings* settings, int* route_type);

  // Weight presets of the four criterion radios (Alpha, Beta, Gamma).
  static constexpr std::array<std::array<int, 3>, 4> kPresets{{{100, 0, 0}, {0, 100, 0}, {100, 0, 100}, {0, 20, 100}}};

  void Load();
  bool Validate();
  void Collect();
  // The vehicle list changed: refill the box keeping the chosen name.
  void RefillVehicles();
  int weight(int n) const { return weights_[static_cast<size_t>(n)]; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnHScroll(int code, int position, QWidget* bar) override;

 private:
  void ShowWeights();
  void EnableTimeEdits();

  RouteSettings* settings_;
  int* route_type_;
  int system_time_ = 0, hour_ = 0, minute_ = 0, day_ = 0, week_ = 1, vehicle_ = 0, type_ = 0;
  std::array<int, 3> weights_{};
};

// Tab "Standard": the fixed start point and the stop defaults.
class CRouteStartPage : public Dialog {
 public:
  CRouteStartPage(RouteSettings* settings, RouteParamsServices* services);
  ~CRouteStartPage() override;

  void Load();
  bool Validate();
  void Collect();
  bool address_changed() const { return address_changed_; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  void MarkChanged() {
    if (!loading_) address_changed_ = true;
  }
  // The zone box lists the zones of the level chosen in "Tipo".
  void SetupZoneList();
  // A name box asks for its list: the other box's name narrows it.
  void OnListAsked(int box_id);

  RouteSettings* settings_;
  RouteParamsServices* services_;
  std::unique_ptr<CElementCombo> zone_box_;  // 3203
  std::unique_ptr<CStreetCombo> street_box_;  // 3269
  std::unique_ptr<NameSearch> search_;
  PointAddress typed_;  // what the boxes' lookups found
  bool address_changed_ = false;
  bool loading_ = false;
  int use_default_ = 0;
  uint32_t choices_ = 0;
  uint8_t wait_hours_ = 0, wait_minutes_ = 0;
  uint16_t house_ = 0;
  std::array<std::string, 4> names_;
};

// Tab "Coefficienti": 35 daily, 5 atmospheric and 53 weekly multipliers.
class CRouteCoeffPage : public Dialog {
 public:
  CRouteCoeffPage(RouteSettings* settings, RouteParamsServices* services);

  static const std::array<std::array<int, kTimeBands>, kWeekdays> kDailyIds;
  static const std::array<int, kTimeBands> kAtmosphericIds;
  static constexpr int kFirstWeekId = res::kCtlFirstWeek;

  void Load();
  bool Validate() { return UpdateData(true); }
  void Collect();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  RouteSettings* settings_;
  RouteParamsServices* services_;
  std::array<std::array<float, kTimeBands>, kWeekdays> daily_{};
  std::array<float, kTimeBands> atmospheric_{};
  std::array<float, kWeeksPerYear> weekly_{};
};

// Tab "Velocizzazione": the fast algorithm and its limits per road level,
// edited in kilometres and kept in metres.
class CRouteSpeedupPage : public Dialog {
 public:
  explicit CRouteSpeedupPage(RouteSettings* settings);

  static const std::array<int, kDistanceGroups> kEditIds;
  // The largest number of kilometres whose metres fit in 32 bits.
  static constexpr uint32_t kMaxKm = 4294967;

  void Load();
  bool Validate() { return UpdateData(true); }
  void Collect();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  void EnableEdits();

  RouteSettings* settings_;
  int fast_ = 0;
  std::array<uint32_t, kDistanceGroups> km_{};
};

// The reachability zones (no tab): bounds, fills and display options.
class CIsoZonesPage : public Dialog {
 public:
  explicit CIsoZonesPage(RouteSettings* settings);

  static const std::array<int, kReachBands> kTimeEditIds, kTimeSpinIds, kValueEditIds, kValueSpinIds;

  void Load();
  // The data exchange; the bounds' order only while the page is not hidden.
  bool Validate();
  void Collect();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnHScroll(int code, int position, QWidget* bar) override;

 private:
  void ShowConcavity();

  RouteSettings* settings_;
  std::array<uint32_t, kReachBands> time_bounds_{}, value_bounds_{};
  int background_ = 1, outline_ = 1, network_ = 0, concavity_ = 0, value_kind_ = 0;
  std::array<CFillSwatch*, kReachBands> time_swatches_{}, value_swatches_{};
};

// The speeds of one vehicle per road level (template 2066).
class CVehicleSpeedDlg : public Dialog {
 public:
  explicit CVehicleSpeedDlg(QWidget* parent = nullptr);

  std::array<uint16_t, kRoadLevels> speeds;
  // Where the dialog's top edge goes (global pixels); none when negative.
  int top = -1;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
};

// Tab "Mezzi di trasporto": the vehicle list, changed at once by its buttons.
class CVehiclesPage : public Dialog {
 public:
  explicit CVehiclesPage(std::vector<Vehicle>* vehicles);

  // Called after Aggiungi, Modifica or Elimina changed the list.
  void SetOnListChanged(std::function<void()> fn) { on_list_changed_ = std::move(fn); }
  const std::array<uint16_t, kRoadLevels>& speeds() const { return speeds_; }
  // The speed table; a seam for tests, which replace the modal run.
  std::function<bool(CVehicleSpeedDlg&)> run_speed_dialog;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  QTreeWidget* list() const;
  int SelectedRow() const;
  void SelectRow(int row);
  bool MakeRecord(Vehicle* v);
  void InsertRow(int row, const Vehicle& v);
  void ShowRecord(const Vehicle& v);
  void Add();
  void Modify();
  void Delete();
  void EditSpeeds();
  void AfterChange();
  void UpdateButtons();
  void ShowLevel7Speed();

  std::vector<Vehicle>* vehicles_;
  std::function<void()> on_list_changed_;
  std::array<uint16_t, kRoadLevels> speeds_;
  std::string name_;
  int class_ = 0;
  uint32_t cost_ = 1, toll_cost_ = 1, driver_cost_ = 0;
  uint16_t autonomy_ = 0;
  uint8_t stop_hours_ = 0, stop_minutes_ = 0;
  bool selecting_ = false;
};

class CRouteParamsDlg : public Dialog {
 public:
  // `services` must outlive the dialog.
  explicit CRouteParamsDlg(RouteParamsServices* services, QWidget* parent = nullptr);
  ~CRouteParamsDlg() override;

  // The copy being edited, and what the opener takes back after IDOK.
  RouteSettings settings;
  int route_type = 0;   // 0 point to point .. 4 reachability
  int current_tab = 0;  // tab selected at the last Conferma
  // Where Salva writes "pathparm.dat" (the current network folder).
  std::string net_folder;
  Env* env = nullptr;

  CRouteDeparturePage& departure() { return departure_; }
  CRouteStartPage& start() { return start_; }
  CRouteCoeffPage& coefficients() { return coeff_; }
  CVehiclesPage& vehicles() { return vehicles_; }
  CRouteSpeedupPage& speedup() { return speedup_; }
  CIsoZonesPage& zones() { return zones_; }
  CPageTabCtrl* tabs() const;

  // Validates and collects every page, then writes the route sections.
  bool SaveParams();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnPaint(QPainter& painter) override;

 private:
  bool ValidateAndCollect();

  CRouteDeparturePage departure_;
  CRouteStartPage start_;
  CRouteCoeffPage coeff_;
  CVehiclesPage vehicles_;
  CRouteSpeedupPage speedup_;
  CIsoZonesPage zones_;
};

}  // namespace tebin
