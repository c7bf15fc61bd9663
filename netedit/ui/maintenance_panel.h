// "Trap Door": the floating panel for whoever maintains a network. Three
// pages: "Operazioni" runs the maintenance operations on the open network,
// "Valori" tunes in memory the pick radii of the map tools and the look of
// the house-number labels, "DB Info" edits the network header in memory.
// A blue disc beside the pages tells that the panel is live.
//
// The document's values and the map view's preview circle are reached
// through MaintenanceServices.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPoint>
#include <QWidget>

#include "foundation/geo/geo_point.h"
#include "netdb/names/maintenance.h"
#include "tebin/ui/property_sheet.h"

namespace tebin {

class CNetDB;
class ElementNames;

struct MaintenanceServices {
  // The nine tuning values by entry (0 node pick radius .. 8 label blue).
  std::function<uint32_t(int entry)> get_value;
  std::function<void(int entry, uint32_t value)> set_value;
  // Entry 0 is also the network search radius (the linear rule).
  std::function<void(uint32_t pixels)> set_search_radius;
  // Shows the preview circle (kind 0 node, 1 segment) around a point in
  // view coordinates on the current map view, in place of the one shown
  // before; the view takes it off when it redraws.
  std::function<void(int kind, QPoint centre, int radius)> show_circle;
  std::function<void()> mark_modified;
  // The network changed under the views (drawing, picks, the route).
  std::function<void()> network_changed;
  // The document's route search (the route-timing tool); none: no search.
  std::function<void()> route_search;
  // The traffic situations of the document's layer; false: no layer.
  std::function<bool(std::vector<TrafficSituationPlace>*)> traffic_situations;
  // Scrolls the current map view to a position (the go-to-segment tool).
  std::function<void(GeoPoint)> go_to;
  // Lets the user choose a folder, starting from the given one; false when
  // cancelled. The default runs the folder browser.
  std::function<bool(std::string* folder)> choose_folder;
  // The folder the operations read their word lists from and write their
  // exports, logs and lists into (ending with '/'); "Cartella..." changes it.
  std::string export_folder;
};

class CTrapDoor;

// "Operazioni": the list of operations and "&Esegui".
class CTrapPage1 : public PropertyPage {
 public:
  explicit CTrapPage1(CTrapDoor* sheet);
  // Runs an operation (MaintenanceOperation; none outside 0-15); its
  // outcome goes to the status text (3176).
  void Run(int operation);
  // "Cartella...": the folder of the operations' files.
  void ChooseFolder();

 protected:
  bool OnInitDialog() override;

 private:
  CTrapDoor* owner_;
};

// "Valori".
class CTrapPage2 : public PropertyPage {
 public:
  explicit CTrapPage2(CTrapDoor* sheet);
  static constexpr int kEntries = 9;

  std::array<uint32_t, kEntries> values{};
  QPoint test_point{100, 100};

  void SelectEntry(int entry);
  int selected() const { return selected_; }
  // "Valore corrente" changed: sliders follow, the value is applied.
  void OnValueChanged();
  // A slider moved: "Valore corrente" = the five digits.
  void OnSliderMoved();

 protected:
  bool OnInitDialog() override;
  void OnHScroll(int code, int position, QWidget* bar) override;
  void OnVScroll(int code, int position, QWidget* bar) override { OnHScroll(code, position, bar); }

 private:
  void ApplyValue(uint32_t value);
  void DrawPreview(uint32_t radius);

  CTrapDoor* owner_;
  int selected_ = 0;
};

// "DB Info".
class CTrapPage3 : public PropertyPage {
 public:
  explicit CTrapPage3(CTrapDoor* sheet);
  void LoadHeader();
  // "Modifica": false (header unchanged) when a value fails its check.
  bool Apply();

 protected:
  bool OnSetActive() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  CTrapDoor* owner_;
  uint16_t number_ = 0;  // the network id is 16-bit: never cut to a byte
  uint8_t version_ = 0, year_ = 0, scale_ = 0;
  int month_index_ = 0;
  std::string comment_, zone_name_, name_;
  int32_t x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  uint32_t width_ = 0, height_ = 0;
};

// The blue disc (control 4096).
class CTrapIndicator : public QWidget {
 public:
  explicit CTrapIndicator(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

struct TrapPagesHolder {
  std::unique_ptr<CTrapPage1> page1_;
  std::unique_ptr<CTrapPage2> page2_;
  std::unique_ptr<CTrapPage3> page3_;
};

class CTrapDoor : private TrapPagesHolder, public PropertySheet {
 public:
  // `net` (may be null: no network open) and `names` must outlive the sheet.
  CTrapDoor(CNetDB* net, ElementNames* names, MaintenanceServices services, QWidget* parent = nullptr);
  ~CTrapDoor() override;

  CNetDB* net() const { return net_; }
  ElementNames* names() const { return names_; }
  MaintenanceServices& services() { return services_; }
  CTrapPage1& operations() { return *page1_; }
  CTrapPage2& values() { return *page2_; }
  CTrapPage3& db_info() { return *page3_; }
  CTrapIndicator* indicator() const { return indicator_; }

 protected:
  bool OnInitDialog() override;

 private:
  CNetDB* net_;
  ElementNames* names_;
  MaintenanceServices services_;
  CTrapIndicator* indicator_ = nullptr;
};

// The floating tool window holding the sheet; closing it only hides it.
class CTrapFrame : public QWidget {
 public:
  CTrapFrame(CNetDB* net, ElementNames* names, MaintenanceServices services, QWidget* parent = nullptr);
  ~CTrapFrame() override;
  CTrapDoor& sheet() { return *sheet_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::unique_ptr<CTrapDoor> sheet_;
};

}  // namespace tebin
