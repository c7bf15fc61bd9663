#include "fleet/ui/traffic_options.h"

#include <QComboBox>

#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/controls.h"
#include "tebin/ui/qt_text.h"
#include "foundation/util/path_utils.h"

namespace tebin {

namespace {
constexpr int kMaxPeriodField = 59;
constexpr const char kInvalidFolderText[] = "Directory invalida";
}  // namespace

// ---- CITOptDisplay -----------------------------------------------------------

bool CITOptDisplay::OnInitDialog() {
  if (auto* combo = ItemAs<QComboBox>(kField)) {
    combo->clear();
    for (const char* name : kFieldNames) combo->addItem(ToQString(name));
  }
  BindCommand(kShowField, [this] { EnableFieldControls(); });
  PropertyPage::OnInitDialog();
  EnableFieldControls();
  return true;
}

void CITOptDisplay::EnableFieldControls() {
  const bool on = IsButtonChecked(kShowField);
  for (int id : {kField, kWidth, kHeight, kX, kY}) EnableItem(id, on);
}

void CITOptDisplay::DoDataExchange(DataExchange& dx) {
  dx.Check(kShowField, show_field);
  dx.Index(kField, field);
  dx.Int(kWidth, field_width);
  dx.Int(kHeight, field_height);
  dx.Int(kX, field_x);
  dx.Int(kY, field_y);
}

// ---- CITOptTimer -------------------------------------------------------------

CITOptTimer::CITOptTimer() : PropertyPage(kTemplateId) {
  choose_file_ = [this](std::string* path) {
    FileDialogRequest request;
    request.open = true;
    request.flags = OFN_PATHMUSTEXIST;
    request.parent = this;
    if (RunFileDialog(request) != IDOK || request.path.empty()) return false;
    *path = request.path;
    return true;
  };
  for (int id : {kRefreshOn, kBrowse}) BindCommand(id, [this] { SetModified(); });
  for (int id : {kFolder, kExtension, kMinutes, kSeconds}) BindNotify(id, EN_CHANGE, [this] { SetModified(); });
  BindCommand(kBrowse, [this] { Browse(); });
}

bool CITOptTimer::OnInitDialog() {
  for (int id : {kMinutesSpin, kSecondsSpin}) {
    if (auto* spin = dynamic_cast<SpinButton*>(Item(id))) spin->SetRange(0, kMaxPeriodField);
  }
  PropertyPage::OnInitDialog();
  SetModified(false);
  return true;
}

void CITOptTimer::DoDataExchange(DataExchange& dx) {
  dx.Check(kRefreshOn, refresh_on);
  dx.Text(kFolder, event_folder);
  dx.Text(kExtension, event_extension);
  dx.Int(kMinutes, refresh_minutes, 0, kMaxPeriodField);
  dx.Int(kSeconds, refresh_seconds, 0, kMaxPeriodField);
  if (!dx.saving()) {
    if (auto* spin = dynamic_cast<SpinButton*>(Item(kMinutesSpin))) spin->SetPos(refresh_minutes);
    if (auto* spin = dynamic_cast<SpinButton*>(Item(kSecondsSpin))) spin->SetPos(refresh_seconds);
  }
}

void CITOptTimer::Browse() {
  std::string path;
  if (!choose_file_ || !choose_file_(&path)) return;
  SetItemText(kFolder, SplitPath(path, kPathDrive | kPathFolder));
  SetModified();
}

bool CITOptTimer::OnKillActive() {
  if (!PropertyPage::OnKillActive()) return false;
  std::string folder = event_folder;
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  if (!IsValidEventFolder(folder)) {
    ShowMessageBox(kInvalidFolderText, MB_ICONSTOP);
    FocusItem(kFolder);
    return false;
  }
  // A zero period would read the event files without pause.
  if (refresh_on && refresh_minutes == 0 && refresh_seconds == 0) {
    ShowMessageBox(LoadResString(kRefreshPeriodMessage), MB_ICONSTOP);
    FocusItem(kSeconds);
    return false;
  }
  return true;
}

// ---- CITOptions --------------------------------------------------------------

CITOptions::CITOptions(const TrafficOptions& o, QWidget* parent) : PropertySheet("Opzioni", parent) {
  display.show_field = o.show_field ? 1 : 0;
  display.field = o.field;
  display.field_width = o.field_width;
  display.field_height = o.field_height;
  display.field_x = o.field_x;
  display.field_y = o.field_y;
  timer.refresh_on = o.refresh_on ? 1 : 0;
  timer.event_folder = o.event_folder;
  timer.event_extension = o.event_extension;
  timer.refresh_minutes = o.refresh_minutes;
  timer.refresh_seconds = o.refresh_seconds;
  AddPage(&display);
  AddPage(&timer);
}

TrafficOptions CITOptions::Result() const {
  TrafficOptions o;
  o.show_field = display.show_field == 1;
  o.field = static_cast<uint8_t>(display.field < 0 ? 0 : display.field);
  o.field_width = display.field_width;
  o.field_height = display.field_height;
  o.field_x = display.field_x;
  o.field_y = display.field_y;
  o.refresh_on = timer.refresh_on == 1;
  o.event_folder = timer.event_folder;
  o.event_extension = timer.event_extension;
  o.refresh_minutes = static_cast<uint8_t>(timer.refresh_minutes);
  o.refresh_seconds = static_cast<uint8_t>(timer.refresh_seconds);
  return o;
}

}  // namespace tebin
