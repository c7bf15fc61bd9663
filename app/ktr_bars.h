// The main frame's tool bar, whose routes set shows the "Da", "A" and
// "Vai a" name boxes over separators, and the status bar's seven panes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "tebin/ui/frame.h"
#include "tebin/ui/window.h"

class QLabel;

namespace tebin {

class CElementCombo;

// Indicator ids of the status bar, in pane order.
inline constexpr uint32_t kIndicatorZone = 59151;
inline constexpr uint32_t kIndicatorScale = 59148;
inline constexpr uint32_t kIndicatorLongitude = 59149;
inline constexpr uint32_t kIndicatorLatitude = 59150;
std::vector<uint32_t> KtrStatusIndicators();

// Ids of the route boxes and their labels.
enum : int { kBoxFrom = 300, kBoxTo = 301, kBoxGoto = 302, kLabelFrom = 320, kLabelTo = 321, kLabelGoto = 322 };

class CKTRToolBar : public ToolBar {
 public:
  explicit CKTRToolBar(FrameWindow* frame);

  // Shows or hides the three boxes and labels; "Vai a" only on screens wider
  // than 640 pixels.
  void ShowRouteBoxes(bool show, int screen_width);
  // The separators of the routes set under the boxes.
  void MakeRoomForBoxes();
  CElementCombo* box(int id) const;
  QLabel* label(int id) const;
  void SetBoxText(int id, const std::string& text);
  void RefreshLabelTexts();

  // Return or close-up in a box: (box id).
  void SetBoxHandler(std::function<void(int)> handler) { box_handler_ = std::move(handler); }

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceBoxes();

  std::array<Window*, 3> hosts_{};
  std::array<CElementCombo*, 3> boxes_{};
  std::array<QLabel*, 3> labels_{};
  bool boxes_shown_ = false;
  std::function<void(int)> box_handler_;
};

}  // namespace tebin
