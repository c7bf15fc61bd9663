#include "view/production/compensation_ui.h"

#include <QListWidget>
#include <cstdio>

#include "foundation/util/file_texts.h"
#include "foundation/geo/angle_text.h"
#include "rastermap/map/tebin_map.h"
#include "tebin/core/hooks.h"
#include "tebin/core/ini_file.h"
#include "tebin/gdi/device_context.h"
#include "view/ui/kestrin_view.h"
#include "view/viewport/map_transform.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids_shown.h"
#include "tebin/core/string_table.h"

namespace tebin {

namespace {

std::string PromptTheoretical() { return LoadResString(res::kStrClickTheoreticalPoint); }
std::string PromptReal() { return LoadResString(res::kStrClickRealPoint); }

}  // namespace

CCompensaUI::CCompensaUI(CKestrinView* view) : view_(view) {}
CCompensaUI::~CCompensaUI() = default;

CTebinMap* CCompensaUI::map() const { return view_->map_set_open() ? view_->raster_map() : nullptr; }

void CCompensaUI::StartWhenOff() {
  if (CTebinMap* m = map(); m && !m->compensation_on()) m->StartCompensation();
}

void CCompensaUI::BindCommands() {
  view_->OnCommand(kCmdNew, [this] { ToggleEntry(); });
  view_->OnCommand(kCmdSave, [this] { Save(); });
  view_->OnCommand(kCmdShow, [this] { ToggleShow(); });
  view_->OnCommand(kCmdList, [this] { ShowList(); });
  view_->OnUpdateCommand(kCmdNew, [this](CommandUi& ui) {
    ui.Enable(view_->map_set_open());
    ui.SetCheck(entry_on_);
  });
  view_->OnUpdateCommand(kCmdShow, [this](CommandUi& ui) {
    ui.Enable(view_->map_set_open());
    ui.SetCheck(shown_);
  });
  view_->OnUpdateCommand(kCmdList, [this](CommandUi& ui) {
    ui.Enable(view_->map_set_open());
    ui.SetCheck(list_ && list_->isVisible());
  });
  view_->OnUpdateCommand(kCmdSave, [this](CommandUi& ui) { ui.Enable(view_->map_set_open()); });
}

void CCompensaUI::ToggleEntry() {
  if (!map()) return;
  StartWhenOff();
  entry_on_ = !entry_on_;
  have_theoretical_ = false;
  if (entry_on_) SetStatusText(PromptTheoretical());
}

void CCompensaUI::OnLButtonUp(GeoPoint at) {
  CTebinMap* m = map();
  if (!m || !entry_on_) return;
  if (!have_theoretical_) {
    theoretical_ = at;
    have_theoretical_ = true;
    if (list_) list_->ShowTheoretical(at);
    SetStatusText(PromptReal());
    return;
  }
  m->AddCompensationPair(theoretical_, at);
  have_theoretical_ = false;
  if (list_) list_->Refill();
  Redraw();
  SetStatusText(PromptTheoretical());
}

void CCompensaUI::Save() {
  CTebinMap* m = map();
  if (m && m->WriteCompensation(false) != kMapOk) ShowMessageBox(m->error_text(), MB_OK | MB_ICONEXCLAMATION);
}

void CCompensaUI::ToggleShow() {
  if (!map()) return;
  StartWhenOff();
  shown_ = !shown_;
  Redraw();
}

void CCompensaUI::ShowList() {
  CTebinMap* m = map();
  if (!m) return;
  StartWhenOff();
  if (!list_) {
    list_ = std::make_unique<CBeaconListDlg>(
        m, view_->map_set_file(), [this] { Redraw(); },
        [this](GeoPoint p) { view_->ScrollToPoint(p.lon, p.lat, view_->width() / 2, view_->height() / 2, true, true); });
    list_->Create(view_);
  }
  list_->Refill();
  list_->show();
}

void CCompensaUI::Redraw() {
  view_->InvalidateMapBitmap();
  view_->Invalidate();
}

void CCompensaUI::DrawPoints(gdi::DeviceContext* dc, const MapTransform& transform) {
  CTebinMap* m = map();
  if (!shown_ || !m || m->compensation_pairs().empty()) return;
  const GeoRect visible = transform.VisibleArea();
  // The marks show where the pairs lie without compensation.
  const bool was_on = m->compensation_on();
  m->SetCompensation(false);
  const gdi::Pen dotted(gdi::PS_DOT, 1, gdi::RGB(0, 0, 0));
  const gdi::Pen thick(gdi::PS_SOLID, 2, gdi::RGB(0, 0, 0));
  const gdi::Pen old = dc->SelectObject(dotted);
  const gdi::Brush old_brush = dc->SelectStockBrush(gdi::NULL_BRUSH);
  for (const CompensationPair& pair : m->compensation_pairs()) {
    const GeoPoint& r = pair.real;
    if (r.lon < visible.west || r.lon > visible.east || r.lat < visible.south || r.lat > visible.north) continue;
    WindowPoint wr, wt;
    if (!transform.GeoToWindow(r.lon, r.lat, &wr) ||
        !transform.GeoToWindow(pair.theoretical.lon, pair.theoretical.lat, &wt))
      continue;
    dc->SelectObject(dotted);
    dc->MoveTo(wr.x, wr.y);
    dc->LineTo(wt.x, wt.y);
    dc->SelectObject(thick);
    dc->MoveTo(wt.x - kMark, wt.y - kMark);
    dc->LineTo(wt.x + kMark, wt.y + kMark);
    dc->MoveTo(wt.x - kMark, wt.y + kMark);
    dc->LineTo(wt.x + kMark, wt.y - kMark);
    dc->Ellipse(wr.x - kMark, wr.y - kMark, wr.x + kMark, wr.y + kMark);
  }
  dc->SelectObject(old_brush);
  dc->SelectObject(old);
  m->SetCompensation(was_on);
}

// ---- The list dialog ----

CBeaconListDlg::CBeaconListDlg(CTebinMap* map, std::string map_set_file, std::function<void()> redraw,
                               std::function<void(GeoPoint)> centre_on)
    : Dialog(res::kDlgCompensation), map_(map), map_set_file_(std::move(map_set_file)), redraw_(std::move(redraw)),
      centre_on_(std::move(centre_on)) {
  BindCommand(kDelete, [this] { DeleteSelected(); });
  BindCommand(kDeleteAll, [this] { DeleteAll(); });
  BindCommand(kAdd, [this] { AddFromEdits(); });
  BindNotify(kList, LBN_DBLCLK, [this] {
    auto* list = ItemAs<QListWidget>(kList);
    const int row = list ? list->currentRow() : -1;
    if (row < 0 || static_cast<size_t>(row) >= map_->compensation_pairs().size()) return;
    const CompensationPair& p = map_->compensation_pairs()[static_cast<size_t>(row)];
    SetItemText(kTheoLon, FormatAngle(p.theoretical.lon, true));
    SetItemText(kTheoLat, FormatAngle(p.theoretical.lat, true));
    SetItemText(kRealLon, FormatAngle(p.real.lon, true));
    SetItemText(kRealLat, FormatAngle(p.real.lat, true));
    if (centre_on_) centre_on_(p.real);
  });
}

std::string CBeaconListDlg::LineOf(size_t i, const GeoPoint& t, const GeoPoint& r) {
  char head[32];
  std::snprintf(head, sizeof head, "%03lu)  ", static_cast<unsigned long>(static_cast<uint32_t>(i + 1)));
  return head + FormatAngle(t.lon, true) + " , " + FormatAngle(t.lat, true) + " -> " + FormatAngle(r.lon, true) +
         " , " + FormatAngle(r.lat, true);
}

bool CBeaconListDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (!map_set_file_.empty()) {
    IniFile ini(map_set_file_);
    ini.Load();
    int l = 0, t = 0, r = 0, b = 0;
    if (std::sscanf(ini.GetString("Records", "StateListPointDialog", "0,0,0,0").c_str(), "%d,%d,%d,%d", &l, &t, &r,
                    &b) == 4 &&
        r != 0 && r > l && b > t)
      setGeometry(l, t, r - l, b - t);
  }
  Refill();
  return true;
}

void CBeaconListDlg::Refill() {
  auto* list = ItemAs<QListWidget>(kList);
  if (!list) return;
  list->clear();
  const auto& pairs = map_->compensation_pairs();
  for (size_t i = 0; i < pairs.size(); ++i)
    list->addItem(QString::fromLatin1(LineOf(i, pairs[i].theoretical, pairs[i].real).c_str()));
}

void CBeaconListDlg::ShowTheoretical(GeoPoint p) {
  SetItemText(kTheoLon, FormatAngle(p.lon, true));
  SetItemText(kTheoLat, FormatAngle(p.lat, true));
  SetItemText(kRealLon, "");
  SetItemText(kRealLat, "");
}

void CBeaconListDlg::DeleteSelected() {
  auto* list = ItemAs<QListWidget>(kList);
  const int row = list ? list->currentRow() : -1;
  if (row < 0 || static_cast<size_t>(row) >= map_->compensation_pairs().size()) return;
  map_->DeleteCompensationPair(static_cast<size_t>(row));
  Refill();
  if (redraw_) redraw_();
}

void CBeaconListDlg::DeleteAll() {
  if (ShowMessageBox("Tutti i punti della compensazione verrano eliminati. Vuoi continuare ?",
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  map_->ClearCompensationPairs();
  Refill();
  if (redraw_) redraw_();
}

void CBeaconListDlg::AddFromEdits() {
  std::string texts[4];
  const int ids[4] = {kTheoLon, kTheoLat, kRealLon, kRealLat};
  for (int i = 0; i < 4; ++i) {
    texts[i] = ItemText(ids[i]);
    if (texts[i].empty()) return;
  }
  map_->AddCompensationPair(GeoPoint{ParseAngle(texts[0]), ParseAngle(texts[1])},
                            GeoPoint{ParseAngle(texts[2]), ParseAngle(texts[3])});
  Refill();
  if (redraw_) redraw_();
}

void CBeaconListDlg::SaveRect() {
  if (map_set_file_.empty()) return;
  IniFile ini(map_set_file_);
  ini.Load();
  const QRect g = geometry();
  ini.SetString("Records", "StateListPointDialog",
                std::to_string(g.left()) + "," + std::to_string(g.top()) + "," + std::to_string(g.left() + g.width()) +
                    "," + std::to_string(g.top() + g.height()));
  if (!ini.Save()) ShowMessageBox(SettingsNotSavedText(map_set_file_), MB_OK | MB_ICONEXCLAMATION);
}

void CBeaconListDlg::OnOK() {
  SaveRect();
  hide();
}

void CBeaconListDlg::OnCancel() {
  SaveRect();
  hide();
}

}  // namespace tebin
