// The map view's settings in the Monaco map-set file: the zoom, centre
// and switches round trip, 32-bit, and a zero zoom is refused; the zoom and
// position dialogs come back where they were.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tebin/core/ini_file.h"
#include "tests/view/ui/monaco_view.h"
#include "view/places/small_dialogs.h"

namespace tebin {
namespace {

using testing::MonacoViewTest;

TEST_F(MonacoViewTest, SettingsRoundTripAndRefuseAZeroZoom) {
  view_->ZoomAt(20000, 200, 150, false);
  view_->TrackMousePosition(200, 150);
  const GeoPoint centre = view_->centre_position();
  view_->WriteViewSettings();
  IniFile ini(set_.ktr());
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.GetString("Records", "PreviusZoom", ""), "20.000");
  EXPECT_EQ(ini.GetString("Records", "PreviusMousePosLon", ""), std::to_string(static_cast<uint32_t>(centre.lon)));
  EXPECT_EQ(ini.GetString("USER FLAGS", "viewFlags", ""), "1,1,0,0,0");
  // A zoom of 0 in the file is refused: the default scale.
  ini.SetString("Records", "PreviusZoom", "0");
  ini.SetString("Records", "PreviusStepZoom", "2");
  ASSERT_TRUE(ini.Save());
  view_->ReadViewSettings();
  EXPECT_EQ(view_->zoom(), 250000);
}

TEST_F(MonacoViewTest, DialogStatesComeBackFromTheMapSetFile) {
  {
    IniFile ini(set_.ktr());
    ASSERT_TRUE(ini.Load());
    ini.SetString("Records", "StateCursorDialog", "1, 10, 20,300,200");
    ini.SetString("Records", "StateZoomDialog", "1, 30, 40,250,120");
    ASSERT_TRUE(ini.Save());
  }
  view_->ReadViewSettings();
  // Each window's inside opens where it was; its template keeps its size.
  const CPositionDlg* position = CKestrinView::position_dialog();
  ASSERT_TRUE(position && position->isVisible());
  EXPECT_EQ(position->geometry().topLeft(), QPoint(10, 20));
  CZoomDlg* zoom = CKestrinView::zoom_dialog();
  ASSERT_TRUE(zoom->built());
  EXPECT_TRUE(zoom->shown());
  EXPECT_EQ(zoom->geometry().topLeft(), QPoint(30, 40));

  view_->WriteViewSettings();
  IniFile ini(set_.ktr());
  ASSERT_TRUE(ini.Load());
  // Stored as the other numbers are: each at least three characters wide.
  char size[16];
  std::snprintf(size, sizeof size, ",%3d,%3d", position->width, position->height);
  EXPECT_EQ(ini.GetString("Records", "StateCursorDialog", ""), std::string("1, 10, 20") + size);
  EXPECT_EQ(ini.GetString("Records", "StateZoomDialog", "").substr(0, 10), "1, 30, 40,");
  zoom->Show(false);
}

}  // namespace
}  // namespace tebin
