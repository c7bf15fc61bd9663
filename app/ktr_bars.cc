/*
 * Lays name boxes and their labels over the buttons of a tool bar and reports what happens in
 * them. One table gives each box its ids, edges, text and command; a second turns buttons into the
 * separators that hold the room. The constructor builds label, host window and combo from the
 * first table, and the member arrays share its index, so lookups by id walk that table. Close-up
 * and Return reach the host window, which passes the box id to one shared handler.
 */
#include "app/ktr_bars.h"

#include <algorithm>
#include <memory>

#include <QFontMetrics>
#include <QLabel>

#include "tebin/core/string_table.h"
#include "tebin/ui/qt_text.h"
#include "netdb/ui/name_combos.h"
#include "foundation/ui/xcombo_messages.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {


// For a box only right minus left counts: 225 - 63 = 162, the width of its separator in
// kRouteSeparators, so change both tables together.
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

// The routes set's buttons that become the places of the boxes and labels
// and the room around them.
struct RouteSeparator {
  int index, id, width;
};
// Indices 8 to 13 are absent, so those buttons stay as they are.
constexpr RouteSeparator kRouteSeparators[] = {
    {1, 0, 15},  {2, kLabelFrom, 18}, {3, kBoxFrom, 162}, {4, 0, 20},      {5, kLabelTo, 15},
    {6, kBoxTo, 162}, {7, 0, 1},      {14, 0, 40},       {15, kLabelGoto, 30}, {16, kBoxGoto, 162},
};

}  // namespace

std::vector<uint32_t> KtrStatusIndicators() {
  return {0, res::kStrIndicatorCaps, res::kStrIndicatorNum, res::kStrIndicatorZone, res::kStrIndicatorScale, res::kStrIndicatorLongitude, res::kStrIndicatorLatitude};
}

CKTRToolBar::CKTRToolBar(FrameWindow* frame) : ToolBar(frame, 59392) {
  setObjectName(QStringLiteral("KTRToolBar"));
  const int letter = QFontMetrics(font()).height();
  // At least 22 pixels, more for a large font: a font height of 20 gives 28.
  const int height = std::max(22, letter + 8);
  for (size_t i = 0; i < 3; ++i) {
    const BoxPlace& p = kPlaces[i];
    labels_[i] = new QLabel(ToQString(LoadResString(p.text)));
    labels_[i]->setContentsMargins(2, 0, 4, 0);
    hosts_[i] = new Window();
    hosts_[i]->setFixedSize(p.box_right - p.box_left, height);
    label_actions_[i] = PlaceOver(p.label_id, labels_[i]);
    host_actions_[i] = PlaceOver(p.box_id, hosts_[i]);
    auto box = std::make_unique<CElementCombo>();
    // On failure the combo is freed and its entry stays null, while label and host remain.
    if (!box->Create(QRect(0, 0, p.box_right - p.box_left, 200), hosts_[i], p.box_id)) continue;
    boxes_[i] = box.release();  // owned by its host window now
    FollowCommand(boxes_[i], p.command);
    const int id = p.box_id;
    // Looks at box_handler_ when the message arrives, so the handler may be set after
    // construction.
    auto notify = [this, id](WPARAM, LPARAM) -> LRESULT {
      if (box_handler_) box_handler_(id);
      return 1;
    };
    hosts_[i]->OnMessage(XCN_CLOSEUP, notify);
    hosts_[i]->OnMessage(XCN_RETURN, notify);
  }
}

void CKTRToolBar::MakeRoomForBoxes(int screen_width) {
  for (const RouteSeparator& s : kRouteSeparators)
    if (s.index < ButtonCount()) SetButtonInfo(s.index, s.id, true, s.width);
  // A width of exactly 640 hides the third pair; its separators are made regardless.
  label_actions_[2]->setVisible(screen_width > 640);
  host_actions_[2]->setVisible(screen_width > 640);
}

// Null for an unknown id and for a box that could not be created.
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

// Reload the string table before calling this; new texts may differ in width, hence the fitting
// afterwards.
void CKTRToolBar::RefreshLabelTexts() {
  for (size_t i = 0; i < 3; ++i) labels_[i]->setText(ToQString(LoadResString(kPlaces[i].text)));
  FitPlacedControls();
}

void CKTRToolBar::focusOutEvent(QFocusEvent* event) {
  ToolBar::focusOutEvent(event);
  SetStatusText(LoadResString(res::kStrIdleMessage));
}

}  // namespace tebin
