// The two windows over the traffic-information layer: the properties of one
// traffic message, and the tree of every situation with its messages beside
// a name/value list of the selected item. Both work on copies of the layer's
// records and only read its code tables and locations.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fleet/engine/traffic.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/dialog_ids.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace tebin {

// Day, month, year, hours, minutes and seconds of a time in local time
// ("%d", "%m", "%Y", "%H", "%M", "%S"); six empty texts for -1.
std::vector<std::string> SplitTimeFields(int32_t time);

// Rows (name, value) of the information window's list.
using TrafficRows = std::vector<std::pair<std::string, std::string>>;
TrafficRows SituationRows(const TrafficLayer& layer, const TrafficEvent& situation);
TrafficRows MessageRows(const TrafficLayer& layer, const TrafficMessage& message);

class CTrafficInfoDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgTrafficInfo;
  enum : int { kTree = 3099, kList = 3306 };
  // Icons of the five event classes, in class order.
  static constexpr int kClassIcons[5] = {2126, 2127, 2128, 2129, 2130};
  // Item data role holding an item's event class.
  static constexpr int kClassRole = 0x0100 + 1;  // Qt::UserRole + 1

  // `layer` must outlive the dialog; `situations` is the dialog's own copy.
  CTrafficInfoDlg(const TrafficLayer* layer, std::vector<TrafficEvent> situations, QWidget* parent = nullptr);

  QTreeWidget* tree() const;
  QTreeWidget* list() const;
  // The list's rows as shown.
  TrafficRows ShownRows() const;

 protected:
  bool OnInitDialog() override;

 private:
  void OnSelChanged();
  void ShowRows(const TrafficRows& rows);

  const TrafficLayer* layer_;
  std::vector<TrafficEvent> situations_;
};

class CTrafficPropertiesDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgTrafficProperties;
  enum : int {
    kRef = 3890,
    kSitRef = 3891,
    kDataObject = 3892,
    kPhrase = 3893,
    kRoad = 3403,
    kDescription = 3402,
    kIsDiversion = 3917,
    kInputFirst = 3897,
    kStartFirst = 3903,
    kStopFirst = 3909,
    kAttributes = 3894,
    kSituations = 3916,
  };

  // `layer` must outlive the dialog.
  CTrafficPropertiesDlg(TrafficLayer* layer, TrafficMessage message, uint32_t situation_ref,
                        QWidget* parent = nullptr);

  // "Situazioni": copies the situations (the layer is marked in use while
  // copying) and shows them; does nothing while the layer is busy or off.
  // `show` runs the information window (the default runs it modally).
  void OnSituations();
  void set_show_info(std::function<void(CTrafficInfoDlg&)> show) { show_info_ = std::move(show); }

 protected:
  bool OnInitDialog() override;

 private:
  TrafficLayer* layer_;
  TrafficMessage message_;
  uint32_t situation_ref_;
  std::function<void(CTrafficInfoDlg&)> show_info_;
};

}  // namespace tebin
