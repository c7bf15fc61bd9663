/*
 * Runs the fleet's dialog bar. Notifications bound in the constructor reach handlers that change
 * the link's vehicle table, then bring the list lines and button states into step with it. List
 * row i stands for vehicle i, so adding or removing a vehicle has to touch both sides in the same
 * order. What lies outside the table, such as the map view, the supplier connection and the
 * tutorial, is reached through the host. A new bar's controls are filled at its first paint, not
 * in the constructor.
 */
#include "fleet/ui/fleet_bar.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QStyle>

#include <functional>

#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_fleet.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/qt_text.h"

namespace tebin {

namespace {
std::string FleetFilter() { return LoadResString(res::kStrFleetFilter, "Flotte (fle)|*.fle||"); }
std::string RecordFilter() { return LoadResString(res::kStrRecordingFilter, "Registra (rec)|*.rec||"); }

// The list as wide as its widest line beside its vertical bar: every line
// whole, the followed vehicle's mark included.
void FitListToLines(QListWidget* list) {
  // Room for the scroll bar is reserved whether or not it shows, so its appearing hides no text.
  // With a widest line of 120, a frame of 1 and a bar of 16 the minimum width is 138.
  const int scroll_bar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
  const int widest = list->count() > 0 ? list->sizeHintForColumn(0) : 0;
  list->setMinimumWidth(widest + 2 * list->frameWidth() + scroll_bar);
}
}  // namespace

// The dialog edits its own copy; `*values` is written only after OK, so a cancelled edit leaves
// the caller's values untouched.
bool FleetBarHost::EditVehicle(FleetVehicleValues* values, QWidget* parent) {
  CFleetElementDlg dlg(*values, HasDocument() ? ImageFolder() : std::string(), parent);
  dlg.set_picture_loader(PictureLoader());
  if (dlg.DoModal() != IDOK) return false;
  *values = dlg.values;
  return true;
}

// A position outside 1 to 4 becomes 1, which agrees with TemplateFor's fallback to the top
// template and keeps the area lookup in Create within its four entries.
CFleetBar::CFleetBar(FleetLink* link, FleetBarHost* host, int position)
    : DialogBar(TemplateFor(position)), link_(link), host_(host),
      position_(position >= 1 && position <= 4 ? position : 1) {
  // Without tracking, Qt reports moves only while a button is held, and the tutorial's count would
  // miss the rest.
  setMouseTracking(true);
  BindNotify(kList, LBN_SELCHANGE, [this] { OnSelChange(); });
  BindNotify(kList, LBN_DBLCLK, [this] { OnDblClk(); });
  BindCommand(kConnect, [this] { OnConnect(); });
  BindCommand(kAdd, [this] { OnAdd(); });
  BindCommand(kRemove, [this] { OnRemove(); });
  BindCommand(kOptions, [this] { OnOptions(); });
  BindCommand(kFollow, [this] { OnFollow(); });
  BindCommand(kLoad, [this] { OnLoad(); });
  BindCommand(kSave, [this] { OnSave(); });
  BindCommand(kMove, [this] { OnMove(); });
  BindCommand(kRecord, [this] { OnRecord(); });
  BindCommand(kReplay, [this] { OnReplay(); });
  BindCommand(kCorrect, [this] { OnCorrect(); });
}

int CFleetBar::TemplateFor(int position) {
  return (position == 2 || position == 4) ? kSideTemplate : kTopTemplate;
}

CFleetBar* CFleetBar::Create(FleetLink* link, FleetBarHost* host, FrameWindow* frame, int position) {
  auto* bar = new CFleetBar(link, host, position);
  bool ok;
  if (frame) {
    static constexpr Qt::DockWidgetArea kAreas[] = {Qt::TopDockWidgetArea, Qt::LeftDockWidgetArea,
                                                    Qt::BottomDockWidgetArea, Qt::RightDockWidgetArea};
    ok = bar->CreateBar(frame, kAreas[bar->position_ - 1], bar->template_id());
  } else {
    ok = bar->Dialog::Create(nullptr);
  }
  if (!ok) {
    // A bar that could not be built is deleted here, so a caller that gets null has nothing to
    // free.
    delete bar;
    return nullptr;
  }
  bar->created_ = true;
  // Set only once the window exists; the next OnPaint then runs InitControls a single time.
  bar->first_paint_ = true;
  bar->TakeMovesOverFrames();
  return bar;
}

void CFleetBar::TakeMovesOverFrames() {
  // A group frame or a static text lets the pointer through to the bar, as
  // the tutorial's count of moves expects; Qt drops a move over a child
  // that does not follow the pointer, and hands on one that it ignores.
  std::function<void(QWidget*)> walk = [&walk](QWidget* parent) {
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // A plain QWidget is recognised by its exact meta object, because a cast to QWidget would
      // accept every child. Other controls are skipped together with their children and keep their
      // own mouse handling.
      const bool frame = qobject_cast<QGroupBox*>(child) || qobject_cast<QLabel*>(child) ||
                         child->metaObject() == &QWidget::staticMetaObject;
      if (!frame) continue;
      child->setMouseTracking(true);
      walk(child);
    }
  };
  walk(this);
}

QListWidget* CFleetBar::List() const { return ItemAs<QListWidget>(kList); }

// Returns a valid table index or -1. In Qt a row can be current without being selected, so both
// are checked; a row beyond the table's end also counts as no selection.
int CFleetBar::ListSelection() const {
  QListWidget* list = List();
  if (!list) return -1;
  const int row = list->currentRow();
  if (row < 0 || row >= link_->table().count() || !list->item(row) || !list->item(row)->isSelected())
    return -1;
  return row;
}

// The followed vehicle's name gets a trailing mark: "Van" becomes "Van    *". An index outside the
// table gives an empty line.
std::string CFleetBar::LineOf(int index) const {
  const FleetTable& t = link_->table();
  if (index < 0 || index >= t.count()) return {};
  std::string line = t.vehicle(index).name;
  if (index == t.selected()) line += "    *";
  return line;
}

void CFleetBar::OnPaint(QPainter&) {
  if (!first_paint_) return;
  first_paint_ = false;
  InitControls();
}

void CFleetBar::InitControls() {
  // Cleared here too, so a direct call before the first paint is not repeated by it.
  first_paint_ = false;
  created_ = true;
  if (!link_->fleet_file_name().empty()) SetItemText(kFileName, link_->fleet_file_name());
  RefreshList();
  ShowItem(kConnect, true);
  EnableItem(kConnect, true);
  DisableSelectionButtons();
  EnableItem(kCorrect, false);
  // A bar made again (">>", the link command) shows the state it finds.
  SyncLinkButtons();
  CheckButton(kFollow, link_->table().selected() >= 0 ? 1 : 0);
}

void CFleetBar::FollowLink() {
  // The shown state starts at -1, which matches neither 0 nor 1, so the first call always syncs
  // the buttons.
  const bool up = host_->Linked() || host_->CopyDataMode();
  if (link_up_shown_ != (up ? 1 : 0)) SyncLinkButtons();
}

void CFleetBar::SyncLinkButtons() {
  const bool up = host_->Linked() || host_->CopyDataMode();
  link_up_shown_ = up ? 1 : 0;
  CheckButton(kConnect, up ? 1 : 0);
  EnableItem(kLoad, !up);
  // Only a vehicle other than the first can be removed.
  EnableItem(kRemove, !up && ListSelection() > 0);
}

void CFleetBar::RefreshList() {
  QListWidget* list = List();
  if (!list) return;
  // With signals blocked the refill cannot run OnSelChange on a half-built list. The highlighted
  // row is lost without notice, so callers reset the selection buttons themselves.
  QSignalBlocker block(list);
  list->clear();
  for (int i = 0; i < link_->table().count(); ++i) list->addItem(ToQString(LineOf(i)));
  FitListToLines(list);
}

void CFleetBar::DisableSelectionButtons() {
  EnableItem(kOptions, false);
  EnableItem(kRemove, false);
  // While a vehicle is followed the button stays usable without a highlighted row, since it is
  // also the way to stop following.
  if (link_->table().selected() < 0) EnableItem(kFollow, false);
}

// This only ever unchecks; the check mark itself is set by OnFollow and InitControls.
void CFleetBar::SyncFollowButton(const FleetView* view) {
  if (!view || view->FollowedVehicle() < 0) Uncheck(kFollow);
}

void CFleetBar::UncheckReplay() { Uncheck(kReplay); }

void CFleetBar::OnSelChange() {
  const int sel = ListSelection();
  if (sel < 0) {
    DisableSelectionButtons();
    return;
  }
  EnableItem(kOptions, true);
  EnableItem(kFollow, true);
  // While the supplier sends by vehicle number nothing may move up the table.
  if (!host_->Linked() && !host_->CopyDataMode()) EnableItem(kRemove, sel != 0);
}

// Ends any following first, then moves the view to the clicked vehicle's last position.
void CFleetBar::OnDblClk() {
  FleetTable& t = link_->table();
  const int clicked = ListSelection();
  const int selected = t.selected();
  if (selected >= 0) {
    // The bare name is written because LineOf would still add the mark: the table's selection is
    // cleared on the next line.
    if (QListWidgetItem* item = List()->item(selected)) item->setText(ToQString(t.vehicle(selected).name));
    t.set_selected(-1);
    Uncheck(kFollow);
  }
  FleetView* view = host_->CurrentView();
  if (view && clicked >= 0) {
    const GeoPoint last = t.vehicle(clicked).last;
    // A zero in either coordinate counts as no position received yet, and the view stays where it
    // is.
    if (last.lon != 0 && last.lat != 0) view->FollowPosition(last);
  }
}

void CFleetBar::OnAdd() {
  FleetVehicleValues values;
  const bool ok = host_->EditVehicle(&values, this);
  Uncheck(kAdd);
  if (!ok) return;
  FleetTable& t = link_->table();
  FleetVehicle v;
  v.name = values.name;
  v.picture = values.picture;
  v.trail_width = values.trail_width;
  v.trail_colour = values.trail_colour;
  v.update_distance = values.update_distance;
  if (!t.AddVehicle(std::move(v))) return;  // the table is full
  // AddVehicle appends, so the new vehicle has the last index, and its line goes to the end of the
  // list to match.
  host_->StartAdvise(t.count() - 1);
  if (QListWidget* list = List()) {
    list->addItem(ToQString(LineOf(t.count() - 1)));
    FitListToLines(list);
  }
}

void CFleetBar::OnRemove() {
  FleetTable& t = link_->table();
  const int sel = ListSelection();
  Uncheck(kRemove);
  // Row 0 is refused here as well, whatever state the button was in.
  if (sel > 0 && sel < t.count()) {
    std::vector<FleetVehicle> all = t.vehicles();
    all.erase(all.begin() + sel);
    // The selected vehicle stays the same vehicle: it moves up with the rest,
    // and removing it ends its selection.
    int selected = t.selected();
    // Followed index 4 with row 2 removed becomes 3; followed index 2 becomes -1; followed index 1
    // stays 1.
    if (selected == sel) selected = -1;
    else if (selected > sel) --selected;
    t.Assign(std::move(all), t.capacity(), static_cast<int16_t>(selected));
    // Told after Assign, so a host that looks at the table finds the new numbering.
    host_->VehicleRemoved(sel);
    QListWidget* list = List();
    // takeItem gives up ownership of the item, so it must be deleted here.
    delete list->takeItem(sel);
    // No line stays marked with its buttons off: a click on any line
    // (the one that moved up too) selects it again.
    QSignalBlocker block(list);
    list->setCurrentRow(-1);
    list->clearSelection();
    if (selected < 0) Uncheck(kFollow);
  }
  DisableSelectionButtons();
}

void CFleetBar::OnOptions() {
  FleetTable& t = link_->table();
  const int sel = ListSelection();
  if (sel < 0) {
    Uncheck(kOptions);
    return;
  }
  const FleetVehicle& v = t.vehicle(sel);
  FleetVehicleValues values{v.name, v.picture, v.trail_colour, v.trail_width, v.update_distance};
  const bool ok = host_->EditVehicle(&values, this);
  Uncheck(kOptions);
  // The table is checked again and the vehicle fetched anew, because the modal dialog runs an
  // event loop in which the table can change and `v` go stale.
  if (!ok || sel >= t.count()) return;
  FleetVehicle& target = t.vehicle(sel);
  // A changed picture is loaded afresh at the next drawing (the drawing side
  // keys its loaded pictures by the vehicle's picture name).
  target.picture = values.picture;
  target.name = values.name;
  target.trail_width = values.trail_width;
  target.trail_colour = values.trail_colour;
  target.update_distance = values.update_distance;
  if (QListWidgetItem* item = List()->item(sel)) {
    item->setText(ToQString(LineOf(sel)));
    FitListToLines(List());
    QSignalBlocker block(List());
    List()->setCurrentRow(sel);
  }
}

// A toggle in which the followed vehicle takes precedence over the highlighted row. With vehicle 2
// followed and row 5 highlighted, a press stops following 2 and moves the highlight to row 2;
// another press follows 2 again.
void CFleetBar::OnFollow() {
  FleetTable& t = link_->table();
  QListWidget* list = List();
  const int selected = t.selected();
  const int concerned = selected >= 0 ? selected : ListSelection();
  if (selected >= 0 && list) {
    if (QListWidgetItem* item = list->item(selected)) item->setText(ToQString(t.vehicle(selected).name));
    QSignalBlocker block(list);
    list->setCurrentRow(selected);
  }
  if (concerned >= 0) {
    if (selected < 0) {
      t.set_selected(static_cast<int16_t>(concerned));
      if (QListWidgetItem* item = list->item(concerned)) item->setText(ToQString(LineOf(concerned)));
      FitListToLines(list);
      CheckButton(kFollow, 1);
      EnableItem(kCorrect, true);
    } else {
      t.set_selected(-1);
      Uncheck(kFollow);
      EnableItem(kCorrect, false);
    }
  } else {
    Uncheck(kFollow);
  }
  // Reported on every path; the index is -1 when nothing is followed.
  host_->SetFollowedVehicle(t.selected());
}

// `*path` is the dialog's starting value on entry and is replaced only on OK with a non-empty
// result; otherwise it stays as it was.
bool CFleetBar::AskFile(bool open, const std::string& ext, const std::string& filter, std::string* path) {
  FileDialogRequest request;
  request.open = open;
  request.default_ext = ext;
  request.filter = filter;
  request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  request.path = *path;
  request.parent = this;
  if (RunFileDialog(request) != IDOK || request.path.empty()) return false;
  *path = request.path;
  return true;
}

void CFleetBar::OnSave() {
  std::string path;
  if (AskFile(true, "fle", FleetFilter(), &path)) {
    if (!link_->SaveFleet(path)) ShowMessageBox(LoadResString(res::kStrWriteError), MB_ICONSTOP);
    SetItemText(kFileName, path);
  }
  Uncheck(kSave);
}

void CFleetBar::ShowReadError(const std::string& path) {
  // A damaged file is refused whole; the user learns which and why.
  ShowMessageBox(LoadResString(res::kStrGisReadError) + "\n" + path + "\n" + link_->last_error(), MB_ICONSTOP);
}

void CFleetBar::OnLoad() {
  if (host_->HasDocument()) {
    std::string path = host_->ImageFolder() + "*.fle";
    if (AskFile(true, "fle", FleetFilter(), &path)) {
      if (!link_->LoadFleet(path)) ShowReadError(path);
      RefreshList();
      DisableSelectionButtons();
      SetItemText(kFileName, path);
    }
  }
  Uncheck(kLoad);
}

void CFleetBar::OnConnect() {
  host_->ToggleConnection();
  // The buttons are set from the host's state, not from the toggle's result, so an attempt that
  // did not connect leaves the button unchecked.
  SyncLinkButtons();
}

void CFleetBar::OnMove() {
  Uncheck(kMove);
  position_ = position_ >= 4 ? 1 : position_ + 1;
  // Kept last, since the host replaces this bar in response. Position 3 goes to 4, and 4 to 1.
  host_->MoveBar(position_);
}

void CFleetBar::OnRecord() {
  if (record_flag_) {
    // The flag and button are reset before stopping, so recording shows as off even when the write
    // error is reported.
    record_flag_ = false;
    Uncheck(kRecord);
    if (!link_->StopRecording()) ShowMessageBox(LoadResString(res::kStrWriteError), MB_ICONSTOP);
    return;
  }
  std::string path;
  if (AskFile(true, "rec", RecordFilter(), &path)) {
    record_flag_ = true;
    CheckButton(kRecord, 1);
    link_->StartRecording(path);
  } else {
    Uncheck(kRecord);
  }
}

void CFleetBar::OnReplay() {
  // Asks the link itself whether a playback runs; the bar keeps no flag of its own for it.
  if (link_->replaying()) {
    link_->StopPlayback();
    Uncheck(kReplay);
    return;
  }
  std::string path;
  if (!AskFile(true, "rec", RecordFilter(), &path)) {
    Uncheck(kReplay);
    return;
  }
  if (link_->StartPlayback(path)) {
    CheckButton(kReplay, 1);
  } else {
    Uncheck(kReplay);
    ShowReadError(path);
  }
}

void CFleetBar::OnCorrect() {
  correct_flag_ = !correct_flag_;
  CheckButton(kCorrect, correct_flag_ ? 1 : 0);
  host_->SetCorrectionMode(correct_flag_);
}

void CFleetBar::OnMouseMove(uint32_t, QPoint) { OnMouseMove(); }

void CFleetBar::OnMouseMove() {
  if (!host_->TutorialMode()) return;
  // Testing for equality shows the message on the fifth move only. The counter sits in the host,
  // so a bar re-created at another side carries on counting.
  if (++host_->tutorial_moves == 5) host_->ShowTutorial(5);
  if (host_->Linked() && !host_->tutorial_linked_shown) {
    // Set before the message is shown, so moves arriving while it is open do not bring it up
    // again.
    host_->tutorial_linked_shown = true;
    host_->ShowTutorial(6);
  }
}

}  // namespace tebin
