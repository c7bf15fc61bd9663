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
class QMainWindow;
class QToolBar;

namespace tebin {

class CElementCombo;

// Indicator ids of the status bar, in pane order.
std::vector<uint32_t> KtrStatusIndicators();

// Ids of the route boxes and their labels.
enum : int { kBoxFrom = 300, kBoxTo = 301, kBoxGoto = 302, kLabelFrom = 320, kLabelTo = 321, kLabelGoto = 322 };

class CKTRToolBar : public ToolBar {
 public:
  explicit CKTRToolBar(FrameWindow* frame);

  // Puts the bar of the boxes under the buttons of `frame`.
  void AttachBoxBar(QMainWindow* frame);
  // Shows or hides the three boxes and labels; "Vai a" only on screens wider
  // than 640 pixels. They show only while the bar itself does.
  void ShowRouteBoxes(bool show, int screen_width);
  void setVisible(bool visible) override;
  CElementCombo* box(int id) const;
  QLabel* label(int id) const;
  void SetBoxText(int id, const std::string& text);
  void RefreshLabelTexts();

  // Return or close-up in a box: (box id).
  void SetBoxHandler(std::function<void(int)> handler) { box_handler_ = std::move(handler); }

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QToolBar* box_bar_;
  std::array<Window*, 3> hosts_{};
  std::array<CElementCombo*, 3> boxes_{};
  std::array<QLabel*, 3> labels_{};
  std::array<QAction*, 3> label_actions_{};
  std::array<QAction*, 3> host_actions_{};
  std::function<void(int)> box_handler_;
  bool boxes_wanted_ = false;  // the routes set is on
};

}  // namespace tebin
