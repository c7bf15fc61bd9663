#include "view/places/small_dialogs.h"

#include <iterator>
#include <string>

#include <QMoveEvent>
#include <QResizeEvent>

#include "foundation/geo/angle_text.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/ui/messages.h"
#include "view/places/tool_window_place.h"

namespace tebin {

// ---- point dialog ----

int32_t CPointDlg::ParseSignedAngle(std::string_view text) {
  text = text.substr(0, 70);
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  const int32_t value = ParseAngle(text);
  return negative ? -value : value;
}

bool CPointDlg::IsSignedAngle(std::string_view text, int max_degrees) {
  text = text.substr(0, 70);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  // One sign only: the dialog applies it, the angle has none of its own.
  int32_t value = 0;
  return !text.empty() && text.front() != '+' && text.front() != '-' && ParseTypedAngle(text, max_degrees, &value);
}

void CPointDlg::OnOK() {
  // A text that is no angle is refused, kept for the user to mend; a
  // position is taken only when both are angles.
  const struct {
    int id;
    int max_degrees;
    uint32_t message;
  } boxes[] = {{kLongitude, 180, res::kStrBadLongitude}, {kLatitude, 90, res::kStrBadLatitude}};
  for (const auto& box : boxes) {
    if (IsSignedAngle(ItemText(box.id), box.max_degrees)) continue;
    RefuseItem(box.id, LoadResString(box.message));
    return;
  }
  lon = ParseSignedAngle(ItemText(kLongitude));
  lat = ParseSignedAngle(ItemText(kLatitude));
  EndDialog(IDOK);
}

// ---- position window ----

void CPositionDlg::Open(QWidget* parent) {
  created = Create(parent) ? 1 : 0;
  // The window shows the position; the keyboard stays with the main window.
  if (created && parent) parent->activateWindow();
  RecordPlace();
}

bool CPositionDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // Never placed yet: along the top edge, not over the map's centre.
  if (!testAttribute(Qt::WA_Moved)) PlaceAtTemplatePoint(this);
  return true;
}

void CPositionDlg::Recreate() {
  if (!created) return;
  const QPoint at = pos();
  const bool visible = isVisible();
  // The position shown stays until the mouse moves again.
  const int ids[] = {kLon, kLat, kX, kY};
  std::string texts[std::size(ids)];
  for (size_t i = 0; i < std::size(ids); ++i) texts[i] = ItemText(ids[i]);
  hide();
  Build();
  InitAndFit();
  for (size_t i = 0; i < std::size(ids); ++i) SetItemText(ids[i], texts[i]);
  move(at);
  setVisible(visible);
}

void CPositionDlg::ShowPosition(const std::string& lon, const std::string& lat, int32_t x, int32_t y) {
  if (!created) return;
  SetItemText(kLon, lon);
  SetItemText(kLat, lat);
  SetItemText(kX, std::to_string(x));
  SetItemText(kY, std::to_string(y));
}

void CPositionDlg::OnCancel() {
  shown = 0;
  hide();
}

void CPositionDlg::RecordPlace() {
  // The inside, as it is put back: the frame's corner stored and the inside
  // put there would move the window up by a title bar at each opening.
  left = geometry().x();
  top = geometry().y();
  width = QDialog::width();
  height = QDialog::height();
}

void CPositionDlg::moveEvent(QMoveEvent* event) {
  Dialog::moveEvent(event);
  RecordPlace();
  // Moved by the person (through the window manager): the window shows
  // there again when it is shown again, not back over its owner's middle.
  if (isVisible()) setAttribute(Qt::WA_Moved);
}

void CPositionDlg::resizeEvent(QResizeEvent* event) {
  Dialog::resizeEvent(event);
  RecordPlace();
}

// ---- map text dialog ----

std::string CMapTextDlg::Text() const { return ItemText(kText).substr(0, kMaxText); }

bool CMapTextDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  BindNotify(kText, EN_CHANGE, [this] {
    if (preview_) preview_(x_, y_, Text());
  });
  return true;
}

void CMapTextDlg::OnOK() {
  if (write_) write_(x_, y_, Text());
  EndDialog(IDOK);
}

}  // namespace tebin
