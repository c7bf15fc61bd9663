#include "fleet/ui/traffic_layer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QWidget>

#include "fleet/ui/traffic_dialogs.h"
#include "fleet/ui/traffic_options.h"
#include "tebin/ui/menus.h"
#include "tebin/ui/qt_text.h"
#include "view/dispatch/object_choice_dlg.h"

namespace tebin {

namespace {

// Notes a double click on the watched view and keeps it from the view.
class DoubleClickWatch final : public QObject {
 public:
  explicit DoubleClickWatch(QWidget* view) : view_(view) { view_->installEventFilter(this); }
  ~DoubleClickWatch() override { view_->removeEventFilter(this); }
  bool seen() const { return seen_; }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonDblClick) return false;
    seen_ = true;
    return true;
  }

 private:
  QWidget* view_;
  bool seen_ = false;
};

// The field of a message the display options write beside its icon.
std::string FieldText(const TrafficLayer& layer, const TrafficMessage& m, int field) {
  switch (field) {
    case 0: return std::to_string(m.ref);
    case 1: return layer.CodeText(layer.data_object_codes, m.data_object_code);
    case 2: return layer.CodeText(layer.phrase_codes, m.phrase_code);
    case 3: return m.description;
    case 4: return FormatTrafficTime(m.input_time);
    case 5: return FormatTrafficTime(m.start_time);
    case 6: return FormatTrafficTime(m.stop_time);
    case 7: return layer.Location(m.road_code) ? layer.Location(m.road_code)->name : std::string();
    default: return m.is_diversion ? "Y" : "N";
  }
}

// Classes 0-4: other, road works, weather, accident, cancelled.
constexpr gdi::COLORREF kClassColours[5] = {gdi::RGB(90, 110, 140), gdi::RGB(240, 160, 0), gdi::RGB(40, 130, 220),
                                            gdi::RGB(210, 30, 30), gdi::RGB(150, 150, 150)};
constexpr gdi::COLORREF kSelectionColour = gdi::RGB(220, 0, 0);
constexpr gdi::COLORREF kRelatedColour = gdi::RGB(255, 150, 0);

void DrawRing(gdi::DeviceContext* dc, IntPoint at, int size, gdi::COLORREF colour) {
  gdi::Pen old = dc->SelectObject(gdi::Pen(gdi::PS_SOLID, 3, colour));
  gdi::Brush old_brush = dc->SelectObject(gdi::Brush::Null());
  dc->Ellipse(at.x - size / 2, at.y - size / 2, at.x + size / 2, at.y + size / 2);
  dc->SelectObject(old_brush);
  dc->SelectObject(old);
}

}  // namespace

CTrafficLayer::CTrafficLayer(TrafficLayerHost* host) : host_(host) {
  track_popup = [](QMenu* menu, const QPoint& at) { return TrackPopupMenu(menu, at); };
}

bool CTrafficLayer::ItemPosition(const TrafficSelection& item, GeoPoint* at) const {
  TrafficSelection checked = item;
  if (!data_.ValidateSelection(&checked)) return false;
  const TrafficMessage& m = data_.situations[static_cast<size_t>(checked.situation)]
                                .messages[static_cast<size_t>(checked.message)];
  const TrafficLocation* location = data_.Location(m.road_code);
  if (location == nullptr) return false;
  *at = location->position;
  return true;
}

void CTrafficLayer::InvalidateMarks(const std::vector<TrafficSelection>& items, int size) {
  for (const TrafficSelection& item : items) {
    GeoPoint at;
    IntPoint w;
    if (!ItemPosition(item, &at) || !host_->GeoToWindow(at, &w)) continue;
    host_->InvalidateRect(gdi::Rect{w.x - size / 2, w.y - size / 2, w.x + size / 2, w.y + size / 2});
  }
}

void CTrafficLayer::ClearRelated() {
  if (data_.related < 0 || static_cast<size_t>(data_.related) >= data_.situations.size() || data_.disabled) return;
  InvalidateMarks(data_.MessagesOf(data_.related), kRelatedSize + 4);
  data_.related = -1;
}

void CTrafficLayer::OnLButtonDown(int32_t x, int32_t y, int32_t lon, int32_t lat, uint32_t) {
  OnMapClick(QPoint(x, y), GeoPoint{lon, lat});
}

void CTrafficLayer::OnRButtonDown(int32_t x, int32_t y, uint32_t) { OnMapRightClick(QPoint(x, y)); }

bool CTrafficLayer::WaitForDoubleClick(QWidget* view) {
  if (view == nullptr) return false;
  DoubleClickWatch watch(view);
  QElapsedTimer clock;
  clock.start();
  while (!watch.seen() && clock.elapsed() < QApplication::doubleClickInterval())
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  return watch.seen();
}

int CTrafficLayer::RunChooser(const std::vector<TrafficSelection>& pick, QPoint window) {
  QWidget* view = host_->CurrentView();
  CObjectChoiceDlg chooser(view);
  for (const TrafficSelection& item : pick) {
    const TrafficMessage& m = data_.situations[static_cast<size_t>(item.situation)]
                                  .messages[static_cast<size_t>(item.message)];
    chooser.items.push_back({m.description, static_cast<uint8_t>(data_.EventClass(item.situation, item.message))});
  }
  const QPoint screen = view ? view->mapToGlobal(window) : window;
  chooser.anchor_x = screen.x();
  chooser.anchor_y = screen.y();
  chooser.DoModal();
  return chooser.choice;
}

void CTrafficLayer::OnMapClick(QPoint window, GeoPoint at) {
  if (!Usable()) return;
  bool double_click = false;
  {
    TrafficInUse in_use(&data_);
    InvalidateMarks(data_.selection, kSelectionSize + 4);
    data_.selection.clear();
    ClearRelated();
    std::vector<TrafficSelection> pick = data_.FindNear(at, host_->RadiusAtScale(kPickPixels));
    if (pick.empty()) return;
    if (pick.size() > 1) {
      double_click = WaitForDoubleClick(host_->CurrentView());
      const int chosen = RunChooser(pick, window);
      if (chosen < 0 || static_cast<size_t>(chosen) >= pick.size()) return;
      TrafficSelection item = pick[static_cast<size_t>(chosen)];
      pick.clear();
      if (!data_.ValidateSelection(&item)) return;
      pick.push_back(item);
    }
    data_.selection = std::move(pick);
    InvalidateMarks(data_.selection, kSelectionSize + 4);
  }
  if (double_click) OnMapDoubleClick();
}

void CTrafficLayer::OnMapRightClick(QPoint window) {
  if (!Usable() || data_.selection.empty()) return;
  if (!data_.ValidateSelection(&data_.selection.front())) {
    InvalidateMarks(data_.selection, kSelectionSize + 4);
    data_.selection.clear();
    return;
  }
  QWidget* view = host_->CurrentView();
  Menu* menu = Menu::Load(kPopupMenu, view);
  if (menu == nullptr || menu->popup_count() == 0) return;
  const int chosen = track_popup(menu->popup(0), view ? view->mapToGlobal(window) : window);
  menu->deleteLater();
  if (chosen != 0) host_->SendCommand(chosen);
}

void CTrafficLayer::OnMapDoubleClick() {
  if (!data_.busy && !data_.selection.empty()) ShowProperties();
}

void CTrafficLayer::ShowProperties() {
  if (!Usable() || data_.selection.empty() || !data_.ValidateSelection(&data_.selection.front())) return;
  const TrafficSelection& item = data_.selection.front();
  const TrafficEvent& s = data_.situations[static_cast<size_t>(item.situation)];
  CTrafficPropertiesDlg dlg(&data_, s.messages[static_cast<size_t>(item.message)], s.ref, host_->CurrentView());
  dlg.DoModal();
}

void CTrafficLayer::ShowRelated() {
  if (!Usable() || data_.selection.empty()) return;
  ClearRelated();
  if (!data_.SetRelatedFromSelection()) return;
  InvalidateMarks(data_.MessagesOf(data_.related), kRelatedSize + 4);
}

void CTrafficLayer::ToggleDisplay() {
  if (data_.busy) return;
  data_.display_on = !data_.display_on;
  host_->RefreshViews();
}

void CTrafficLayer::ShowInformation() {
  if (!Usable()) return;
  std::vector<TrafficEvent> copy;
  {
    TrafficInUse in_use(&data_);
    copy = data_.situations;
  }
  CTrafficInfoDlg dlg(&data_, std::move(copy), host_->CurrentView());
  dlg.DoModal();
}

void CTrafficLayer::EditOptions() {
  if (data_.busy) return;
  CITOptions sheet(data_.options, host_->CurrentView());
  if (sheet.DoModal() != IDOK) return;
  data_.options = sheet.Result();
  SetRefreshTimer();
  host_->RefreshViews();
}

void CTrafficLayer::SetRefreshTimer() {
  // The options page refuses a period of 0 with refresh on; a layer whose
  // options hold one anyway polls at the shortest period, never busily.
  const uint32_t period = std::max<uint32_t>(data_.options.RefreshPeriodMs(), 1);
  host_->SetRefreshTimer(data_.options.refresh_on, period);
}

void CTrafficLayer::Draw(gdi::DeviceContext* dc, const std::function<bool(GeoPoint, IntPoint*)>& to_window) const {
  if (dc == nullptr) return;
  if (data_.display_on) {
    const TrafficOptions& o = data_.options;
    for (size_t s = 0; s < data_.situations.size(); ++s) {
      const auto& messages = data_.situations[s].messages;
      for (size_t m = 0; m < messages.size(); ++m) {
        const TrafficLocation* location = data_.Location(messages[m].road_code);
        IntPoint w;
        if (location == nullptr || !to_window(location->position, &w)) continue;
        // A disc in the colour of the event's class, as in the class icons.
        const gdi::COLORREF fill = kClassColours[data_.EventClass(static_cast<int>(s), static_cast<int>(m))];
        gdi::Pen old = dc->SelectObject(gdi::Pen(gdi::PS_SOLID, 1, gdi::RGB(0, 0, 0)));
        gdi::Brush old_brush = dc->SelectObject(gdi::Brush::Solid(fill));
        dc->Ellipse(w.x - 7, w.y - 7, w.x + 8, w.y + 8);
        dc->SelectObject(old_brush);
        dc->SelectObject(old);
        if (o.show_field) {
          const gdi::Rect box{w.x + o.field_x, w.y + o.field_y, w.x + o.field_x + o.field_width,
                              w.y + o.field_y + o.field_height};
          dc->FillRect(box, gdi::Brush::Solid(gdi::RGB(255, 255, 225)));
          gdi::Rect text = box;
          dc->DrawText(FieldText(data_, messages[m], o.field), &text, gdi::DT_LEFT | gdi::DT_SINGLELINE);
        }
      }
    }
  }
  auto marks = [&](const std::vector<TrafficSelection>& items, int size, gdi::COLORREF colour) {
    for (const TrafficSelection& item : items) {
      GeoPoint at;
      IntPoint w;
      if (ItemPosition(item, &at) && to_window(at, &w)) DrawRing(dc, w, size, colour);
    }
  };
  marks(data_.MessagesOf(data_.related), kRelatedSize, kRelatedColour);
  marks(data_.selection, kSelectionSize, kSelectionColour);
}

}  // namespace tebin
