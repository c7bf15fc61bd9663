/*
 * Moves the view's state between the open map set's settings file and the live view. Read takes in
 * the zoom, the dialogs' places and the switches, RestoreCentre scrolls to the stored point, and
 * Write puts the same entries back. The zoom dialog and the field glass write their own entries to
 * the same file, so the order of the saves in Write matters. Dialog states travel as five numbers:
 * shown, left, top, width and height.
 */
#include "view/ui/view_settings_topic.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "foundation/util/settings.h"
#include "rastermap/map/tebin_map.h"
#include "tebin/core/ini_file.h"
#include "view/places/small_dialogs.h"
#include "view/places/tool_window_place.h"
#include "view/ui/field_glass_dlg.h"
#include "view/ui/int_list_text.h"
#include "view/ui/kestrin_view.h"

namespace tebin {

namespace {
constexpr const char* kNoDialogState = "0,  0,  0,  0,  0";
// Five numbers of up to six characters each fit after a one-digit flag: 1 + 4 * 7 = 29 characters
// with the commas.
constexpr size_t kDialogStateChars = 30;
}  // namespace

void ViewSettingsTopic::Read() {
  const std::string file = view_.map_set_file();
  if (file.empty()) return;
  if (CZoomDlg* zoom = CKestrinView::zoom_dialog()) {
    zoom->ReadSettings(&view_, file);
    // ReadSettings leaves the zoom in the view's zoom state; the viewport has its own and must be
    // given it here.
    view_.viewport().SetZoom(view_.zoom_state().zoom);
  }
  ReadDialogStates(file);
  std::string text;
  ReadIniString("USER FLAGS", "viewFlags", "1,1,0,0,0,0", &text, file);
  ViewPaintTopic& paint = view_.paint();
  // The array starts from the values in force. The first two flags are just kept, so that Write
  // can put them back.
  int values[5] = {kept_flags_[0], kept_flags_[1], paint.network_shown(), paint.signs_shown(), 0};
  ScanInts(text, values, 5);
  kept_flags_[0] = values[0];
  kept_flags_[1] = values[1];
  paint.SetOverlaySwitches(values[2] != 0, values[3] != 0);
  // A stored 1 turns the lens on, but a stored 0 does not turn it off.
  if (values[4] != 0 && !view_.lens_on()) view_.OnLens();
}

void ViewSettingsTopic::ReadDialogStates(const std::string& file) {
  std::string text;
  ReadIniString("Records", "StateCursorDialog", kNoDialogState, &text, file);
  ScanInts(text.substr(0, kDialogStateChars), cursor_dialog_state_, 5);
  CPositionDlg* position = CKestrinView::position_dialog();
  if (cursor_dialog_state_[0] == 1 && !(position && position->isVisible()))
    view_.scroll().ShowPositionDialogAt(
        QRect(cursor_dialog_state_[1], cursor_dialog_state_[2], cursor_dialog_state_[3], cursor_dialog_state_[4]));
  CZoomDlg* zoom = CKestrinView::zoom_dialog();
  // A zoom dialog already on screen keeps its place; its stored state is then not read at all.
  if (!zoom || (zoom->built() && zoom->shown())) return;
  ReadIniString("Records", "StateZoomDialog", kNoDialogState, &text, file);
  int state[5] = {0, 0, 0, 0, 0};
  ScanInts(text.substr(0, kDialogStateChars), state, 5);
  if (state[0] != 1) return;
  zoom->SetClient(&view_);
  if (!zoom->built()) zoom->Open(view_.window());
  zoom->Show(true);
  // A stored width or height of 0 or less means no usable place, and the dialog stays where it
  // opened.
  if (zoom->built() && state[3] > 0 && state[4] > 0) PutBackOnScreen(zoom, QRect(state[1], state[2], state[3], state[4]));
}

bool ViewSettingsTopic::Write() {
  MapViewHost* h = view_.host();
  if (!h || !view_.map_set_open() || !h->save_settings_on_exit()) return true;
  const std::string file = view_.map_set_file();
  CZoomDlg* zoom = CKestrinView::zoom_dialog();
  // The dialog saves first, so the copy of the file loaded below already holds its entries and
  // does not put older ones back when saved.
  bool written = !zoom || zoom->WriteSettings(&view_, file);
  IniFile ini(file);
  if (!ini.Load()) return false;
  // The centre the view keeps: taken again from its middle pixel, it would
  // move by a pixel or two at every close.
  const GeoPoint centre = view_.centre_position();
  // Written as unsigned 32-bit values ("%lu"): negative coordinates wrap.
  ini.SetString("Records", "PreviusMousePosLon", std::to_string(static_cast<uint32_t>(centre.lon)));
  // A latitude of -100 is written as 4294967196, and the casts in RestoreCentre turn it back into
  // -100.
  ini.SetString("Records", "PreviusMousePosLat", std::to_string(static_cast<uint32_t>(centre.lat)));
  char buf[80];
  if (zoom) {
    const QRect r = zoom->built() ? zoom->geometry() : zoom->window_rect();
    // A dialog shown at 10, 20 and sized 300 by 150 gives "1, 10, 20,300,150".
    std::snprintf(buf, sizeof buf, "%1d,%3d,%3d,%3d,%3d", zoom->built() && zoom->shown() ? 1 : 0, r.left(), r.top(),
                  r.width(), r.height());
    ini.SetString("Records", "StateZoomDialog", buf);
  }
  // Without a created position window the state read earlier is written back, so its last place is
  // not lost.
  if (const CPositionDlg* position = CKestrinView::position_dialog(); position && position->created) {
    const int state[5] = {position->isVisible() ? 1 : 0, position->left, position->top, position->width,
                          position->height};
    std::copy(state, state + 5, cursor_dialog_state_);
  }
  const int* c = cursor_dialog_state_;
  std::snprintf(buf, sizeof buf, "%1d,%3d,%3d,%3d,%3d", c[0], c[1], c[2], c[3], c[4]);
  ini.SetString("Records", "StateCursorDialog", buf);
  const ViewPaintTopic& paint = view_.paint();
  std::snprintf(buf, sizeof buf, "%d,%d,%d,%d,%d", kept_flags_[0], kept_flags_[1], paint.network_shown() ? 1 : 0,
                paint.signs_shown() ? 1 : 0, view_.lens_on() ? 1 : 0);
  ini.SetString("USER FLAGS", "viewFlags", buf);
  // Save stands on the left of && so that it runs even when the zoom dialog's write has failed.
  // The field glass follows the same pattern.
  written = ini.Save() && written;
  if (CFieldGlassDlg* glass = CFieldGlassDlg::instance()) written = glass->WriteSettings(&view_, file) && written;
  return written;
}

void ViewSettingsTopic::RestoreCentre() {
  if (!view_.map_set_open()) return;
  const std::string file = view_.map_set_file();
  // The midpoint is summed in 64 bits, because two large 32-bit edges can overflow: 1500000000 +
  // 1600000000 is already past the limit. Each stored coordinate then replaces its own half, and
  // an unreadable one leaves the midpoint standing.
  const MapSetHeader& header = view_.raster_map()->GetSetHeader();
  GeoPoint g{static_cast<int32_t>((static_cast<int64_t>(header.west) + header.east) / 2),
             static_cast<int32_t>((static_cast<int64_t>(header.north) + header.south) / 2)};
  std::string text;
  unsigned long v = 0;
  // Stored as 32-bit "%lu": a negative position comes back through uint32.
  if (ReadIniString("Records", "PreviusMousePosLon", "", &text, file) && std::sscanf(text.c_str(), "%lu", &v) == 1)
    g.lon = static_cast<int32_t>(static_cast<uint32_t>(v));
  if (ReadIniString("Records", "PreviusMousePosLat", "", &text, file) && std::sscanf(text.c_str(), "%lu", &v) == 1)
    g.lat = static_cast<int32_t>(static_cast<uint32_t>(v));
  view_.scroll().RestoreCentre(g);
}

}  // namespace tebin
