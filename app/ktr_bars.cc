#include "app/ktr_bars.h"

#include <algorithm>
#include <memory>

#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>

#include "tebin/core/string_table.h"
#include "tebin/ui/qt_text.h"
#include "netdb/ui/name_combos.h"
#include "foundation/ui/xcombo_messages.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {


struct BoxPlace {
  int label_id, label_left, label_right;
  int box_id, box_left, box_right;
  uint32_t text;
  int command;  // the box is enabled while this command is
};
// "Da" and "A" plan a new route between two places, "Vai a" goes to one:
// without the set's network none of them can look a name up.
constexpr BoxPlace kPlaces[3] = {
    {kLabelFrom, 40, 58, kBoxFrom, 63, 225, res::kStrFrom, res::kCmdNewRoute},
    {kLabelTo, 235, 250, kBoxTo, 255, 417, res::kStrTo, res::kCmdNewRoute},
    {kLabelGoto, 425, 455, kBoxGoto, 460, 622, res::kStrGoto, res::kCmdGoto},
};

}  // namespace

std::vector<uint32_t> KtrStatusIndicators() {
  return {0, res::kStrIndicatorCaps, res::kStrIndicatorNum, res::kStrIndicatorZone, res::kStrIndicatorScale, res::kStrIndicatorLongitude, res::kStrIndicatorLatitude};
}

CKTRToolBar::CKTRToolBar(FrameWindow* frame) : ToolBar(frame, 59392), box_bar_(new QToolBar(frame)) {
  setObjectName(QStringLiteral("KTRToolBar"));
  // The three boxes with their labels ride on a bar of their own under the
  // buttons, so that buttons of any width never run under them.
  box_bar_->setObjectName(QStringLiteral("KTRRouteBoxes"));
  box_bar_->setMovable(false);
  box_bar_->hide();
  const int letter = QFontMetrics(box_bar_->font()).height();
  const int height = std::max(22, letter + 8);
  for (size_t i = 0; i < 3; ++i) {
    const BoxPlace& p = kPlaces[i];
    labels_[i] = new QLabel(ToQString(LoadResString(p.text)), box_bar_);
    labels_[i]->setContentsMargins(8, 0, 4, 0);
    hosts_[i] = new Window(box_bar_);
    hosts_[i]->setFixedSize(p.box_right - p.box_left, height);
    label_actions_[i] = box_bar_->addWidget(labels_[i]);
    host_actions_[i] = box_bar_->addWidget(hosts_[i]);
    auto box = std::make_unique<CElementCombo>();
    if (!box->Create(QRect(0, 0, p.box_right - p.box_left, 200), hosts_[i], p.box_id)) continue;
    boxes_[i] = box.release();  // owned by its host window now
    FollowCommand(boxes_[i], p.command);
    const int id = p.box_id;
    auto notify = [this, id](WPARAM, LPARAM) -> LRESULT {
      if (box_handler_) box_handler_(id);
      return 1;
    };
    hosts_[i]->OnMessage(XCN_CLOSEUP, notify);
    hosts_[i]->OnMessage(XCN_RETURN, notify);
  }
}

void CKTRToolBar::AttachBoxBar(QMainWindow* frame) {
  frame->addToolBarBreak(Qt::TopToolBarArea);
  frame->addToolBar(Qt::TopToolBarArea, box_bar_);
}

void CKTRToolBar::ShowRouteBoxes(bool show, int screen_width) {
  boxes_wanted_ = show;
  box_bar_->setVisible(show && !isHidden());
  // "Vai a" only on screens wider than 640 pixels.
  label_actions_[2]->setVisible(screen_width > 640);
  host_actions_[2]->setVisible(screen_width > 640);
}

// The boxes ride on a bar of their own: hiding the buttons (the set's
// command again, the last window closed) hides them too, so that they never
// stay behind to take names with no set to look them up in.
void CKTRToolBar::setVisible(bool visible) {
  ToolBar::setVisible(visible);
  box_bar_->setVisible(visible && boxes_wanted_);
}

CElementCombo* CKTRToolBar::box(int id) const {
  for (size_t i = 0; i < 3; ++i)
    if (kPlaces[i].box_id == id) return boxes_[i];
  return nullptr;
}

QLabel* CKTRToolBar::label(int id) const {
  for (size_t i = 0; i < 3; ++i)
    if (kPlaces[i].label_id == id) return labels_[i];
  return nullptr;
}

void CKTRToolBar::SetBoxText(int id, const std::string& text) {
  if (CElementCombo* b = box(id); b && b->created()) b->SetEditText(text);
}

void CKTRToolBar::RefreshLabelTexts() {
  for (size_t i = 0; i < 3; ++i) labels_[i]->setText(ToQString(LoadResString(kPlaces[i].text)));
}

void CKTRToolBar::focusOutEvent(QFocusEvent* event) {
  ToolBar::focusOutEvent(event);
  SetStatusText(LoadResString(res::kStrIdleMessage));
}

}  // namespace tebin
