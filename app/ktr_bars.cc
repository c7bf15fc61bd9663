#include "ktr_bars.h"

#include <memory>

#include <QFontMetrics>
#include <QLabel>

#include "tebin/core/string_table.h"
#include "tebin/ui/qt_text.h"
#include "ui/name_combos.h"
#include "ui/xcombo_messages.h"

namespace tebin {
namespace {

constexpr uint32_t kIdsFrom = 63175;  // "Da"
constexpr uint32_t kIdsTo = 63176;    // "A"
constexpr uint32_t kIdsGoto = 63177;  // "Vai a"

struct BoxPlace {
  int label_id, label_left, label_right;
  int box_id, box_left, box_right;
  uint32_t text;
};
constexpr BoxPlace kPlaces[3] = {
    {kLabelFrom, 40, 58, kBoxFrom, 63, 225, kIdsFrom},
    {kLabelTo, 235, 250, kBoxTo, 255, 417, kIdsTo},
    {kLabelGoto, 425, 455, kBoxGoto, 460, 622, kIdsGoto},
};

// (button index, id, width) of the routes set's separators.
constexpr int kRouteSeparators[][3] = {{1, 0, 15},  {2, 320, 18}, {3, 300, 162}, {4, 0, 20},  {5, 321, 15},
                                       {6, 301, 162}, {7, 0, 1},    {14, 0, 40},   {15, 322, 30}, {16, 302, 162}};

}  // namespace

std::vector<uint32_t> KtrStatusIndicators() {
  return {0, 59137, 59138, kIndicatorZone, kIndicatorScale, kIndicatorLongitude, kIndicatorLatitude};
}

CKTRToolBar::CKTRToolBar(FrameWindow* frame) : ToolBar(frame, 59392) {
  setObjectName(QStringLiteral("KTRToolBar"));
  for (size_t i = 0; i < 3; ++i) {
    const BoxPlace& p = kPlaces[i];
    labels_[i] = new QLabel(ToQString(LoadResString(p.text)), this);
    labels_[i]->hide();
    hosts_[i] = new Window(this);
    hosts_[i]->hide();
  }
}

void CKTRToolBar::PlaceBoxes() {
  const int letter = QFontMetrics(font()).height();
  const int m = std::max(0, (22 - letter) / 2);
  for (size_t i = 0; i < 3; ++i) {
    const BoxPlace& p = kPlaces[i];
    labels_[i]->setGeometry(p.label_left, 7, p.label_right - p.label_left, 20);
    // Each box sits in a small host window that takes its notifications.
    hosts_[i]->setGeometry(p.box_left, m, p.box_right - p.box_left, std::max(22, height() - m));
    if (!boxes_[i]) {
      auto box = std::make_unique<CElementCombo>();
      if (!box->Create(QRect(0, 0, p.box_right - p.box_left, 200), hosts_[i], p.box_id)) continue;
      boxes_[i] = box.release();  // owned by its host window now
      const int id = p.box_id;
      auto notify = [this, id](WPARAM, LPARAM) -> LRESULT {
        if (box_handler_) box_handler_(id);
        return 1;
      };
      hosts_[i]->OnMessage(XCN_CLOSEUP, notify);
      hosts_[i]->OnMessage(XCN_RETURN, notify);
    }
  }
}

void CKTRToolBar::ShowRouteBoxes(bool show, int screen_width) {
  boxes_shown_ = show;
  if (show) PlaceBoxes();
  for (size_t i = 0; i < 3; ++i) {
    const bool visible = show && (i < 2 || screen_width > 640);
    labels_[i]->setVisible(visible);
    hosts_[i]->setVisible(visible);
  }
}

void CKTRToolBar::MakeRoomForBoxes() {
  for (const auto& s : kRouteSeparators)
    if (s[0] < ButtonCount()) SetButtonInfo(s[0], s[1], true, s[2]);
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
  SetStatusText(LoadResString(57345));
}

void CKTRToolBar::resizeEvent(QResizeEvent* event) {
  ToolBar::resizeEvent(event);
  if (boxes_shown_) PlaceBoxes();
}

}  // namespace tebin
