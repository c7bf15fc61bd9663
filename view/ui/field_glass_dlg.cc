#include "view/ui/field_glass_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QPainter>

#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/gdi/device_context.h"
#include "tebin/ui/document.h"
#include "tebin/ui/frame.h"
#include "tebin/ui/help.h"
#include "tebin/ui/window_fit.h"
#include "view/ui/int_list_text.h"
#include "view/ui/kestrin_view.h"
#include "view/ui/zoom_dialog.h"
#include "foundation/util/settings.h"

namespace tebin {

namespace {

constexpr int kHelpContext = 738;
constexpr size_t kStateChars = 50;
constexpr size_t kScaleChars = 50;
constexpr const char* kSection = "FieldGlass";
const WindowPoint kLastPoint{-100, -100};

CFieldGlassDlg* g_field_glass = nullptr;

// "%ld" of a zoom, as the settings and the box show it (32 bits).
std::string ScaleText(double zoom) {
  const double v = std::clamp(std::trunc(zoom), -2147483648.0, 2147483647.0);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(static_cast<int32_t>(v)));
  return buf;
}

std::string StateText(const WindowRectState& r) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
  return buf;
}

// "%d,%d,%d,%d": values the text lacks stay as they were.
void ParseState(const std::string& text, WindowRectState* r) {
  int v[4] = {r->left, r->top, r->right, r->bottom};
  ScanInts(text, v, 4);
  *r = {v[0], v[1], v[2], v[3]};
}

const std::vector<std::string>& TemplateList() {
  static const std::vector<std::string> list = {"250.000",   "500.000",   "1.000.000", "2.000.000",
                                                "4.000.000", "8.000.000", "16.000.000"};
  return list;
}

}  // namespace

CFieldGlassDlg::CFieldGlassDlg() : Dialog(kTemplate), list_(TemplateList()) {
  g_field_glass = this;
  BindNotify(kScaleCombo, CBN_SELCHANGE, [this] {
    auto* combo = ItemAs<QComboBox>(kScaleCombo);
    if (!combo || combo->currentIndex() < 0) return;
    ApplyScaleText(combo->itemText(combo->currentIndex()).toLatin1().toStdString(), view_);
  });
}

CFieldGlassDlg::~CFieldGlassDlg() {
  if (g_field_glass == this) g_field_glass = nullptr;
}

CFieldGlassDlg* CFieldGlassDlg::instance() { return g_field_glass; }

void CFieldGlassDlg::Toggle(CKestrinView* view) {
  if (!created_) {
    Open(view);
    return;
  }
  shown_ = !shown_;
  setVisible(shown_);
  if (!shown_) return;
  SetView(view);
  RepaintPicture(kLastPoint);
}

bool CFieldGlassDlg::Open(CKestrinView* view) {
  view_ = view;
  // The main window keeps the glass above it. A set opening shows the glass
  // before its map window has its place in the main window: that window's
  // own would be gone, leaving the glass behind the main window.
  Application* app = Application::instance();
  QWidget* parent = app && app->main_frame() ? app->main_frame() : view ? view->window() : nullptr;
  created_ = built() || Create(parent);
  if (!created_) return false;
  shown_ = true;
  setVisible(true);
  const std::string file = view ? view->map_set_file() : std::string();
  ReadState(file);
  if (state_rect_.right != 0) {
    // A damaged or foreign state (another screen, a hand-edited file) would
    // put the window off the screen or too small to use: it then opens
    // where it opens the first time.
    const std::optional<QRect> kept = PlaceOnScreen(state_rect_);
    if (kept) setGeometry(*kept);
    RememberRect();
  }
  FillScaleList(file);
  ReadSettings(view, file);
  if (QWidget* line = Item(kPictureLine)) picture_top_ = line->geometry().top();
  RepaintPicture(kLastPoint);
  return true;
}

void CFieldGlassDlg::Recreate() {
  if (!built()) return;
  const QRect where = geometry();
  hide();
  Create(parentWidget());
  setGeometry(where);
  FillScaleList(std::string());
  ShowScale();
  if (QWidget* line = Item(kPictureLine)) picture_top_ = line->geometry().top();
  setVisible(shown_);
  if (shown_) RepaintPicture(kLastPoint);
}

bool CFieldGlassDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // The template places every control, which fixes the size: the field
  // glass is resized by the user.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setSizeGripEnabled(true);
  return true;
}

std::optional<QRect> CFieldGlassDlg::PlaceOnScreen(const WindowRectState& state) const {
  const QRect wanted(state.left, state.top, state.right - state.left, state.bottom - state.top);
  // Room for the scale box and some picture below its line.
  constexpr int kLeastPicture = 40;
  const QWidget* combo = Item(kScaleCombo);
  const QWidget* line = Item(kPictureLine);
  const int least_width = combo ? combo->geometry().right() + 1 : 1;
  const int least_height = (line ? line->geometry().bottom() + 1 : 0) + kLeastPicture;
  if (wanted.width() < least_width || wanted.height() < least_height) return std::nullopt;
  const QScreen* screen = QGuiApplication::screenAt(wanted.center());
  if (screen == nullptr) return std::nullopt;
  // On a screen: wholly on it, cut to it where it is larger.
  return FitUsable(wanted, screen->availableGeometry());
}

void CFieldGlassDlg::ReadState(const std::string& file) {
  if (file.empty()) return;
  std::string text;
  ReadIniString(kSection, "State", "0,0,0,0", &text, file);
  ParseState(text.substr(0, kStateChars), &state_rect_);
}

void CFieldGlassDlg::FillScaleList(const std::string& file) {
  if (!file.empty()) {
    std::vector<std::string> list = ReadScaleList(file);
    if (!list.empty()) list_ = std::move(list);
  }
  if (auto* combo = built() ? ItemAs<QComboBox>(kScaleCombo) : nullptr) {
    combo->blockSignals(true);
    combo->clear();
    for (const std::string& s : list_) combo->addItem(QString::fromLatin1(s.c_str()));
    combo->blockSignals(false);
  }
}

void CFieldGlassDlg::ShowScale() {
  if (built()) SetItemText(kScaleCombo, ScaleText(scale_));
}

void CFieldGlassDlg::SetView(CKestrinView* view) {
  if (!view || view == view_) return;
  view_ = view;
  // Another map set: its own scale list (the template's when it has none).
  list_ = TemplateList();
  FillScaleList(view->map_set_file());
  scale_ = view->field_glass_scale();
  ShowScale();
}

void CFieldGlassDlg::ShowActiveView(CKestrinView* view) {
  if (shown_ && view) Follow(view, kLastPoint);
}

void CFieldGlassDlg::ForgetView(CKestrinView* view) {
  if (view_ == view) view_ = nullptr;
}

void CFieldGlassDlg::Follow(CKestrinView* view, WindowPoint point) {
  SetView(view);
  RepaintPicture(point);
}

void CFieldGlassDlg::ApplyScaleText(const std::string& text, CKestrinView* target) {
  double zoom = 0;
  if (!CZoomDlg::ParseScale(text.substr(0, kScaleChars), &zoom)) {
    ShowScale();  // not a number: the box shows the one in force
    return;
  }
  // Outside the set's limits, 0 and below among them: the nearest limit,
  // shown in the box.
  const double limited =
      target ? std::clamp(zoom, target->min_scale(), std::max(target->min_scale(), target->max_scale())) : zoom;
  if (!(limited > 0)) {
    ShowScale();  // a zoom of 0 would be divided by
    return;
  }
  scale_ = limited;
  if (limited != zoom) ShowScale();
  if (target) target->SetFieldGlassScale(scale_);
  RepaintPicture(kLastPoint);
}

void CFieldGlassDlg::OnOK() {
  // Enter applies the typed scale to the view the glass shows, as a choice
  // in the list does: the active window may be another set's, whose scale
  // the glass would not show.
  ApplyScaleText(ItemText(kScaleCombo), view_);
}

void CFieldGlassDlg::OnCancel() {
  shown_ = false;
  hide();
}

void CFieldGlassDlg::RepaintPicture(WindowPoint point) {
  if (!built()) return;
  const QSize size = rect().size().expandedTo(QSize(1, 1));
  if (picture_.size() != size) {
    picture_ = QImage(size, QImage::Format_RGB32);
    picture_.fill(Qt::white);
  }
  if (view_) {
    gdi::DeviceContext dc(&picture_);
    view_->DrawFieldGlass(&dc, QRect(QPoint(0, 0), size), picture_top_, point);
    dc.Flush();
  }
  update();
}

void CFieldGlassDlg::RememberRect() {
  const QRect r = geometry();
  state_rect_ = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void CFieldGlassDlg::OnPaint(QPainter& painter) {
  SetHelpContext(kHelpContext);
  RememberRect();
  if (picture_.isNull()) return;
  const QRect below(0, picture_top_, width(), std::max(0, height() - 2 * picture_top_));
  painter.drawImage(below, picture_, below);
}

bool CFieldGlassDlg::event(QEvent* event) {
  const bool handled = Dialog::event(event);
  if (event->type() == QEvent::Move) RememberRect();
  if (event->type() == QEvent::Resize) {
    RememberRect();
    if (shown_) RepaintPicture(kLastPoint);
  }
  return handled;
}

void CFieldGlassDlg::ReadSettings(CKestrinView* view, const std::string& file) {
  if (file.empty()) return;
  ReadState(file);
  std::string text;
  ReadIniString(kSection, "Scale", "200.000", &text, file);
  const double v = CZoomDlg::ParseScale(text);
  if (v > 0) scale_ = v;  // a zoom of 0 would be divided by
  if (view) view->SetFieldGlassScale(scale_);
  ShowScale();
}

bool CFieldGlassDlg::WriteSettings(CKestrinView* view, const std::string& file) {
  if (file.empty()) return true;
  IniFile ini(file);
  if (!ini.Load()) return false;
  ini.SetString(kSection, "State", StateText(state_rect_));
  ini.SetString(kSection, "Scale", ScaleText(view ? view->field_glass_scale() : scale_));
  return ini.Save();
}

void CFieldGlassDlg::SaveClosingState(const std::string& file) {
  // A set gone since it closed (removed, its disk taken out) is not made
  // again, folders and all, for this one key.
  if (file.empty() || !Env::Default()->FileExists(file)) return;
  IniFile ini(file);
  if (!ini.Load()) return;
  ini.SetString("Records", "StateLensDlg", StateText(state_rect_));
  ini.Save();
}

}  // namespace tebin
