/*
 * Changes a view's zoom by a factor, along a list of scales, or to a typed scale. The zoom, the
 * step and the step text live in the client's ZoomState, while the dialog holds the list, its
 * position in it and whether list mode is on. A step text of "<>" turns on list mode, and a number
 * is used as the factor. A larger zoom value means a coarser view, so stepping out multiplies and
 * stepping in divides. The step methods change only the state; the button handlers then tell the
 * client.
 */
#include "view/ui/zoom_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <QComboBox>
#include <QLineEdit>

#include "tebin/core/string_table.h"
#include "tebin/res/string_ids_shown.h"
#include "tebin/core/hooks.h"
#include "tebin/core/ini_file.h"
#include "tebin/ui/help.h"
#include "foundation/util/settings.h"
#include "foundation/util/text_utils.h"
#include "view/places/tool_window_place.h"
#include "tebin/res/control_ids.h"

namespace tebin {

namespace {

constexpr int kHelpContext = 737;
constexpr const char* kListStep = "<>";

// The list of the template, kept when a map set has no [SCALES].
const std::vector<std::string>& TemplateList() {
  static const std::vector<std::string> list = {"     125.000", "     250.000", "     500.000",
                                                "  1.000.000", "  2.000.000 ", "  4.000.000",
                                                "  8.000.000", "16.000.000",  "32.000.000"};
  return list;
}

// The integer part of a zoom as the settings store it: a 32-bit value.
uint32_t Stored32(double zoom) {
  // The negated test also catches NaN. The cap matters because converting a double too large for
  // 32 bits is undefined.
  if (!(zoom > 0)) return 0;
  return zoom >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(zoom);
}

}  // namespace

CZoomDlg::CZoomDlg() : Dialog(kTemplate), list_(TemplateList()) {
  BindCommand(res::kCtlZoomX, [this] {
    if (StepIn() && client_) client_->OnZoomChosen(false);
  });
  BindCommand(res::kCtlZoomStepOut, [this] {
    if (StepOut() && client_) client_->OnZoomChosen(false);
  });
  BindCommand(res::kCtlAreaButton, [this] { zoom_area_mode_ = !zoom_area_mode_; });
  BindNotify(res::kCtlZoomScale1Box, CBN_SELCHANGE, [this] { OnListChosen(); });
  BindNotify(res::kCtlZoomBox, CBN_SELCHANGE, [this] { OnStepChosen(); });
  BindNotify(res::kCtlZoomBox, CBN_KILLFOCUS, [this] { OnStepFocusLost(); });
}

// Unreadable text gives 0, which callers turn away with their test for a zoom above 0.
double CZoomDlg::ParseScale(const std::string& text) {
  double v = 0;
  ParseScale(text, &v);
  return v;
}

bool CZoomDlg::ParseScale(const std::string& text, double* zoom) {
  std::string t = text;
  // With its dots left in, "1.000.000" would be read as 1, since the scan stops at the second dot.
  RemoveDots(&t);
  double v = 0;
  // The scan accepts "inf" and "nan", so the finite test is needed. On failure the caller's value
  // stays untouched.
  if (std::sscanf(t.c_str(), "%lf", &v) != 1 || !std::isfinite(v)) return false;
  *zoom = v;
  return true;
}

std::string CZoomDlg::FormatScale(double zoom) {
  // The fraction is dropped: 83333.33 is shown as the whole number 83333, with its thousands
  // grouped.
  std::string t = std::to_string(Stored32(zoom));
  GroupThousands(&t);
  return t;
}

bool CZoomDlg::Open(QWidget* parent) {
  if (built()) return true;
  return Create(parent);
}

bool CZoomDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // Never placed yet: along the top edge, not over the map's centre.
  if (!testAttribute(Qt::WA_Moved)) PlaceAtTemplatePoint(this);
  if (auto* combo = ItemAs<QComboBox>(res::kCtlZoomScale1Box)) {
    combo->clear();
    for (const auto& s : list_) combo->addItem(QString::fromLatin1(s.c_str()));
  }
  shown_ = true;
  // Without a client this does nothing, and the box keeps the list it was just given.
  FillScaleList();
  return true;
}

void CZoomDlg::Recreate() {
  if (!built()) return;
  // Built again in place: the views keep their pointer to the one dialog.
  const bool was_shown = shown_;
  // Where it stands, said again after the rebuild: a window manager may
  // otherwise put it back by its title bar's height.
  const QPoint at = pos();
  hide();
  Create(parentWidget());
  move(at);
  // OnInitDialog sets shown_ to true, so the state from before the rebuild has to be applied again
  // or a hidden dialog would appear.
  Show(was_shown);
}

// The flag is kept even when the window is not built.
void CZoomDlg::Show(bool show) {
  shown_ = show;
  if (!built()) return;
  setVisible(show);
  if (show) ShowZoom();
}

void CZoomDlg::OnCancel() { Show(false); }

void CZoomDlg::OnPaint(QPainter&) {
  SetHelpContext(kHelpContext);
  RememberRect();
}

void CZoomDlg::RememberRect() { rect_ = geometry(); }

// While the window is built, the text in its box wins over the stored one. Text that does not
// start with a number, such as "abc", leaves the earlier step in force, while "2x" gives 2.
void CZoomDlg::ParseStepText() {
  if (!client_) return;
  ZoomState& z = client_->zoom_state();
  if (built()) z.step_text = ItemText(res::kCtlZoomBox).substr(0, 20);
  use_list_ = z.step_text == kListStep;
  if (!use_list_) {
    int step = 0;
    if (std::sscanf(z.step_text.c_str(), "%d", &step) == 1) z.step = step;
  }
}

void CZoomDlg::SetListIndex(int index) {
  list_index_ = index;
  if (auto* combo = built() ? ItemAs<QComboBox>(res::kCtlZoomScale1Box) : nullptr) combo->setCurrentIndex(index);
}

void CZoomDlg::ShowScaleText(double zoom) {
  if (built() && shown_) SetItemText(res::kCtlZoomScale1Box, FormatScale(zoom));
}

// The box gets the zoom itself and not a list entry, so a factor step's result between two entries
// shows correctly.
void CZoomDlg::ShowZoom() {
  if (!client_ || !built()) return;
  const ZoomState& z = client_->zoom_state();
  SetItemText(res::kCtlZoomScale1Box, FormatScale(z.zoom));
  SetItemText(res::kCtlZoomBox, z.step_text);
}

// With factor 2, a zoom of 250000 becomes 500000. In list mode the same step moves one entry down
// the list, and on the last entry it is refused. A false result leaves the zoom as it was.
bool CZoomDlg::StepOut() {
  if (!client_) return false;
  ZoomState& z = client_->zoom_state();
  if (z.zoom >= client_->max_scale()) {
    SetStatusText(LoadResString(res::kStrMaxZoomOut));
    return false;
  }
  ParseStepText();
  double zoom = z.zoom;
  if (use_list_) {
    const int i = list_index_;
    if (i + 1 >= static_cast<int>(list_.size())) return false;
    zoom = ParseScale(list_[static_cast<size_t>(i + 1)]);
    SetListIndex(i + 1);
  } else {
    // A factor of 0 or 1 would give a zoom of 0 or a step that changes
    // nothing: refused.
    if (z.step < 2) return false;
    zoom = z.zoom * z.step;
  }
  // Refuses zero, negative values and NaN, such as the 0 from a list entry that does not parse.
  // The zoom is used as a divisor elsewhere.
  if (!(zoom > 0)) return false;
  z.zoom = zoom;
  ShowScaleText(zoom);
  return true;
}

bool CZoomDlg::StepIn() {
  if (!client_) return false;
  ZoomState& z = client_->zoom_state();
  if (z.zoom <= client_->min_scale()) {
    SetStatusText(LoadResString(res::kStrMaxZoomIn));
    return false;
  }
  ParseStepText();
  double zoom = z.zoom;
  if (use_list_) {
    const int i = list_index_;
    // The first entry is the end of the list in this direction.
    if (i <= 0) return false;
    zoom = ParseScale(list_[static_cast<size_t>(std::min<int>(i, static_cast<int>(list_.size())) - 1)]);
    SetListIndex(i - 1);
  } else {
    if (z.step < 2) return false;
    // The quotient keeps its fraction: 250000 with factor 3 gives 83333.33, so later steps do not
    // add up rounding.
    zoom = z.zoom / z.step;
  }
  if (!(zoom > 0)) return false;
  z.zoom = zoom;
  ShowScaleText(zoom);
  return true;
}

// Works out what a step in would give without storing the zoom or moving in the list. The first
// list entry and a factor below 2 yield no finer scale, and the result is raised to the client's
// minimum. Without a client it returns 0.
double CZoomDlg::NextFinerZoom() {
  if (!client_) return 0;
  ZoomState& z = client_->zoom_state();
  ParseStepText();
  double zoom = z.zoom;
  if (use_list_) {
    if (!list_.empty()) zoom = ParseScale(list_[static_cast<size_t>(std::max(list_index_ - 1, 0))]);
  } else if (z.step >= 2) {
    zoom = z.zoom / z.step;
  }
  return std::max(zoom, client_->min_scale());
}

// In list mode the nearest entry replaces the given scale. In factor mode a scale beyond a limit
// is refused with a status message. The box is rewritten from the stored zoom at the end, so a
// refused value does not stay on show.
void CZoomDlg::ApplyScale(double zoom) {
  if (!client_ || !(zoom > 0) || !std::isfinite(zoom)) return;
  ZoomState& z = client_->zoom_state();
  if (built()) z.step_text = ItemText(res::kCtlZoomBox).substr(0, 20);
  use_list_ = z.step_text == kListStep;
  if (use_list_) {
    z.zoom = zoom;
    SnapToList();
  } else if (zoom < client_->min_scale()) {
    SetStatusText(LoadResString(res::kStrMaxZoomIn));
  } else if (zoom > client_->max_scale()) {
    SetStatusText(LoadResString(res::kStrMaxZoomOut));
  } else {
    z.zoom = zoom;
  }
  ShowScaleText(z.zoom);
}

// Returns 0 when the zoom is within the limits, otherwise the limit it passed. Callers here treat
// a nonzero result as a refusal.
double CZoomDlg::CheckScaleLimits(double zoom) const {
  if (!client_) return 0;
  if (zoom < client_->min_scale()) return client_->min_scale();
  if (zoom > client_->max_scale()) return client_->max_scale();
  return 0;
}

// For 300000 the template list gives 250.000, with a difference of 50000 against 200000 for
// 500.000. At 375000 both differ by 125000, and the strict comparison keeps the earlier entry. The
// result is -1 when no entry is usable.
int CZoomDlg::NearestListIndex(double zoom) const {
  const double target = std::trunc(zoom);
  int best = -1;
  double best_diff = 0;
  for (size_t i = 0; i < list_.size(); ++i) {
    const double v = ParseScale(list_[i]);
    if (!(v > 0)) continue;  // an entry that does not parse is never chosen
    const double diff = std::fabs(std::trunc(v) - target);
    if (best < 0 || diff < best_diff) {
      best = static_cast<int>(i);
      best_diff = diff;
    }
  }
  return best;
}

void CZoomDlg::SnapToList() {
  if (!client_ || list_.empty()) return;
  ZoomState& z = client_->zoom_state();
  const int best = NearestListIndex(z.zoom);
  // With no usable entry both the zoom and the list position stay as they are.
  if (best < 0) return;
  SetListIndex(best);
  z.zoom = std::trunc(ParseScale(list_[static_cast<size_t>(best)]));
}

void CZoomDlg::OnListChosen() {
  auto* combo = ItemAs<QComboBox>(res::kCtlZoomScale1Box);
  if (!client_ || !combo || combo->currentIndex() < 0) return;
  const int index = combo->currentIndex();
  // The box's index is used directly in list_, so both must hold the same entries in the same
  // order whenever either is refilled.
  const double zoom = ParseScale(list_.at(static_cast<size_t>(index)));
  ZoomState& z = client_->zoom_state();
  if (!(zoom > 0) || CheckScaleLimits(zoom) != 0) {
    // The box already shows the refused choice, so the scale in force is written back; list_index_
    // has not moved yet.
    SetItemText(res::kCtlZoomScale1Box, FormatScale(z.zoom));
    return;
  }
  list_index_ = index;
  z.zoom = zoom;
  client_->OnZoomChosen(true);
}

void CZoomDlg::OnOK() {
  // Enter: the typed scale, within the limits.
  if (!client_) return;
  ZoomState& z = client_->zoom_state();
  const double zoom = std::trunc(ParseScale(ItemText(res::kCtlZoomScale1Box).substr(0, 40)));
  if (!(zoom > 0) || CheckScaleLimits(zoom) != 0) {
    SetItemText(res::kCtlZoomScale1Box, FormatScale(z.zoom));
    return;
  }
  // Stored before the snap, because SnapToList starts from the zoom in the state. In list mode a
  // typed 300.000 thus ends as the nearest entry.
  z.zoom = zoom;
  ParseStepText();
  if (use_list_) SnapToList();
  client_->OnZoomChosen(false);
}

void CZoomDlg::OnStepChosen() {
  auto* combo = ItemAs<QComboBox>(res::kCtlZoomBox);
  if (!client_ || !combo) return;
  client_->zoom_state().step_text = combo->currentText().toLatin1().toStdString().substr(0, 20);
  // Written to the box first, because ParseStepText reads the step back from there.
  SetItemText(res::kCtlZoomBox, client_->zoom_state().step_text);
  ParseStepText();
  if (use_list_) SnapToList();
}

void CZoomDlg::OnStepFocusLost() {
  if (!client_) return;
  ParseStepText();
  ZoomState& z = client_->zoom_state();
  // A negative factor becomes 0, which StepIn and StepOut refuse because it is below 2.
  if (!use_list_ && z.step < 0) {
    z.step = 0;
    z.step_text = std::to_string(z.step);
    SetItemText(res::kCtlZoomBox, z.step_text);
  }
}

void CZoomDlg::FillScaleList() {
  if (!client_) return;
  map_set_file_ = client_->map_set_file();
  const std::vector<std::string> list = ReadScaleList(map_set_file_);
  // A set without its own scales leaves the present list in place.
  if (!list.empty()) {
    list_ = list;
    if (auto* combo = built() ? ItemAs<QComboBox>(res::kCtlZoomScale1Box) : nullptr) {
      combo->clear();
      for (const auto& s : list_) combo->addItem(QString::fromLatin1(s.c_str()));
    }
    // A shorter list could leave the position past its end, so it is pulled back to the last
    // entry: position 8 in a list of 4 becomes 3.
    list_index_ = std::min(list_index_, static_cast<int>(list_.size()) - 1);
  }
  ZoomState& z = client_->zoom_state();
  // A refilled box stands on its first entry: back to the scale in force.
  if (const int index = NearestListIndex(z.zoom); index >= 0) SetListIndex(index);
  if (built()) {
    SetItemText(res::kCtlZoomScale1Box, FormatScale(z.zoom));
    SetItemText(res::kCtlZoomBox, z.step_text);
  }
  use_list_ = z.step_text == kListStep;
  if (!use_list_) {
    int step = 0;
    if (std::sscanf(z.step_text.c_str(), "%d", &step) == 1) z.step = step;
  }
}

void CZoomDlg::ReadSettings(ZoomClient* client, const std::string& file) {
  // Must be set before anything else, since SnapToList and FillScaleList reach the zoom state
  // through it and do nothing without a client.
  client_ = client;
  map_set_file_ = file;
  ZoomState& z = client->zoom_state();
  std::string text;
  ReadIniString("Records", "PreviusZoom", "250.000", &text, file);
  const double zoom = ParseScale(text.substr(0, 30));
  // A zoom of 0 or less (or unreadable) would be divided by: the default.
  z.zoom = zoom > 0 ? zoom : 250000.0;
  ReadIniString("Records", "PreviusStepZoom", kListStep, &text, file);
  z.step_text = text.substr(0, 30).substr(0, 20);
  use_list_ = z.step_text == kListStep;
  if (use_list_) {
    const std::vector<std::string> list = ReadScaleList(file);
    // The set's own scales must be in place before the snap, or the zoom would settle on an entry
    // of the previous list.
    if (!list.empty()) list_ = list;
    SnapToList();
  } else {
    int step = 0;
    if (std::sscanf(z.step_text.c_str(), "%d", &step) == 1) z.step = step;
  }
  // Comes last, so that the boxes and the list position are filled from the zoom and step just
  // read.
  FillScaleList();
}

// Works on the client passed in, not on the one the dialog serves now. The zoom is stored as a
// whole number, so 83333.33 comes back as 83333.
bool CZoomDlg::WriteSettings(ZoomClient* client, const std::string& file) {
  const ZoomState& z = client->zoom_state();
  IniFile ini(file);
  if (!ini.Load()) return false;
  // The view's own step: the dialog's list mode is that of the view it
  // served last, which need not be this one.
  ini.SetString("Records", "PreviusStepZoom", z.step_text == kListStep ? kListStep : std::to_string(z.step));
  ini.SetString("Records", "PreviusZoom", FormatScale(z.zoom));
  return ini.Save();
}

}  // namespace tebin
