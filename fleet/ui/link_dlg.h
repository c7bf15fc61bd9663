// The link dialog: the service name of the coordinate supplier and the
// program started when it does not answer, kept in the map-set file.
#pragma once

#include <functional>

#include "fleet/engine/fleet_supplier_link.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CLinkDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgLink;
  enum : int { kName = 1497, kPath = 1699 };

  explicit CLinkDlg(FleetLinkSettings settings, QWidget* parent = nullptr);

  FleetLinkSettings settings;
  void SetNameReadOnly(bool read_only) { name_read_only_ = read_only; }
  // Shown at the first paint in a program run (tutorial message 7).
  void set_first_paint_hook(std::function<void()> hook) { first_paint_ = std::move(hook); }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnPaint(QPainter& painter) override;

 private:
  bool name_read_only_ = false;
  std::function<void()> first_paint_;
};

}  // namespace tebin
