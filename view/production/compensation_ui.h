// CCompensaUI: the compensation tool of a map view. With "Nuovo" on, two
// clicks enter a control pair (the theoretical position, then the real
// one); "Visualizza" shows the pairs over the map (a dotted line from the
// real to the theoretical point, a cross at the theoretical point and a
// circle around the real one); "Salva" writes them; "Elenco" shows the
// list dialog (207 "Fari"). No menu offers these commands: they are reached
// by their ids.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/geo/geo_point.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"

namespace tebin {

class CKestrinView;
class CTebinMap;
class MapTransform;
namespace gdi {
class DeviceContext;
}

class CBeaconListDlg;

class CCompensaUI {
 public:
  enum : int { kCmdNew = 32970, kCmdSave = 32971, kCmdShow = 32972, kCmdRecompute = 32979, kCmdList = 32981 };
  static constexpr int kMark = 7;  // half-size of the marks

  explicit CCompensaUI(CKestrinView* view);
  ~CCompensaUI();

  void BindCommands();
  bool entry_on() const { return entry_on_; }
  bool shown() const { return shown_; }
  // A click of the view while the entry is on.
  void OnLButtonUp(GeoPoint at);
  // Draws the pairs (when shown) after the map.
  void DrawPoints(gdi::DeviceContext* dc, const MapTransform& transform);
  CBeaconListDlg* list_dialog() const { return list_.get(); }
  // The commands (also for the tests).
  void ToggleEntry();
  void Save();
  void ToggleShow();
  void ShowList();
  void Redraw();

 private:
  CTebinMap* map() const;
  void StartWhenOff();

  CKestrinView* view_;
  bool entry_on_ = false;
  bool shown_ = false;
  bool have_theoretical_ = false;
  GeoPoint theoretical_;
  std::unique_ptr<CBeaconListDlg> list_;
};

// The list of control pairs (dialog 207 "Fari"), modeless, owned by the
// tool. Its window rectangle is kept in [Records] StateListPointDialog of
// the map-set file.
class CBeaconListDlg : public Dialog {
 public:
  enum : int { kList = res::kCtlLongitudeLatitudeLongitudeList, kTheoLon = res::kCtlValueTheoreticalEdit, kTheoLat = res::kCtlTheoLat, kRealLon = res::kCtlValueRealEdit, kRealLat = res::kCtlCompensationEdit };
  enum : int { kDelete = 3, kDeleteAll = 4, kAdd = 5 };

  CBeaconListDlg(CTebinMap* map, std::string map_set_file, std::function<void()> redraw,
                 std::function<void(GeoPoint)> centre_on);

  void Refill();
  // "%03lu)  %s , %s -> %s , %s" of pair i.
  static std::string LineOf(size_t i, const GeoPoint& theoretical, const GeoPoint& real);
  void ShowTheoretical(GeoPoint p);
  void DeleteSelected();
  void DeleteAll();
  void AddFromEdits();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void SaveRect();

  CTebinMap* map_;
  std::string map_set_file_;
  std::function<void()> redraw_;
  std::function<void(GeoPoint)> centre_on_;
};

}  // namespace tebin
