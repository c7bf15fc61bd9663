// The main frame's tool bar, whose routes set shows the "Da", "A" and
// "Vai a" name boxes over separators, and the status bar's seven panes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "tebin/ui/frame.h"
#include "tebin/ui/window.h"
#include "tebin/res/string_ids.h"

class QAction;
class QLabel;

namespace tebin {

class CElementCombo;

// Indicator ids of the status bar, in pane order.
std::vector<uint32_t> KtrStatusIndicators();

// Ids of the route boxes and their labels.
enum : int { kBoxFrom = 300, kBoxTo = 301, kBoxGoto = 302, kLabelFrom = 320, kLabelTo = 321, kLabelGoto = 322 };

class CKTRToolBar : public ToolBar {
 public:
  explicit CKTRToolBar(FrameWindow* frame);

  // Turns the routes set's buttons under the three boxes and their labels
  // into separators, where the boxes show; "Vai a" only on screens wider
  // than 640 pixels. Another set's buttons put them away again.
  void MakeRoomForBoxes(int screen_width);
  CElementCombo* box(int id) const;
  QLabel* label(int id) const;
  void SetBoxText(int id, const std::string& text);
  void RefreshLabelTexts();

  // Return or close-up in a box: (box id).
  void SetBoxHandler(std::function<void(int)> handler) { box_handler_ = std::move(handler); }

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::array<Window*, 3> hosts_{};
  std::array<CElementCombo*, 3> boxes_{};
  std::array<QLabel*, 3> labels_{};
  std::array<QAction*, 3> label_actions_{};
  std::array<QAction*, 3> host_actions_{};
  std::function<void(int)> box_handler_;
};

}  // namespace tebin
