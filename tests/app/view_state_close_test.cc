// What a person leaves is what they find again: however the map window goes
// (its close box, Cartine > Chiudi, Cartine > Esci, the main window's close
// box), the view writes its scale, its step and its centre into the set
// before the set empties itself, and the set reopens showing them.
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>

#include "app/child_frame.h"
#include "app/kestrin_doc.h"
#include "tebin/core/ini_file.h"
#include "tebin/res/command_ids.h"
#include "tebin/ui/messages.h"
#include "tests/app/app_fixture.h"
#include "tests/app/settle.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

using testing::AppFixture;
using testing::Settle;

struct ClosePath {
  const char* name;
  void (*close)(CMainFrame& frame, CKestrinView* view);
};

const ClosePath kClosePaths[] = {
    {"the map window's close box", [](CMainFrame&, CKestrinView* view) { view->parent_frame()->close(); }},
    {"Cartine > Chiudi", [](CMainFrame& frame, CKestrinView*) { frame.SendCommand(ID_FILE_CLOSE); }},
    {"Cartine > Esci", [](CMainFrame& frame, CKestrinView*) { frame.SendCommand(ID_APP_EXIT); }},
    {"the main window's close box", [](CMainFrame& frame, CKestrinView*) { frame.close(); }},
};

class ViewStateCloseTest : public AppFixture, public ::testing::WithParamInterface<ClosePath> {
 protected:
  CKestrinView* OpenView(const std::string& ktr) {
    // The same window size each time: the centre is restored into it.
    if (!app_) {
      StartApp();
      app_->main_window()->resize(1200, 900);
      Settle();
    }
    auto* doc = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(ktr));
    if (!doc) return nullptr;
    Settle();
    return dynamic_cast<CKestrinView*>(doc->views().front());
  }
  static GeoPoint CentreOf(CKestrinView* view) {
    GeoPoint g{};
    view->viewport().WindowToGeo(view->viewport().client_width() / 2, view->viewport().client_height() / 2, &g);
    return g;
  }
};

TEST_P(ViewStateCloseTest, TheScaleStepAndCentreComeBackAfterTheSetIsClosed) {
  const std::string ktr = CopySample("monaco");
  CKestrinView* view = OpenView(ktr);
  ASSERT_NE(view, nullptr);
  const std::string stored_zoom = ReadProfileString(ktr, "Records", "PreviusZoom", "");

  // Two steps in with "+", then a few lines to the right and down.
  ASSERT_TRUE(app_->main_window()->SendCommand(CKestrinView::kCmdScaleDown));
  ASSERT_TRUE(app_->main_window()->SendCommand(CKestrinView::kCmdScaleDown));
  Settle();
  for (int i = 0; i < 4; ++i) {
    view->SendMessage(WM_HSCROLL, SB_LINEDOWN, 0);
    view->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  }
  Settle();
  const double zoom = view->zoom();
  ASSERT_NE(CZoomDlg::FormatScale(zoom), stored_zoom);
  const GeoPoint centre = CentreOf(view);

  GetParam().close(*app_->main_window(), view);
  Settle();

  IniFile ini(ktr);
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.GetString("Records", "PreviusZoom", ""), CZoomDlg::FormatScale(zoom));
  EXPECT_EQ(ini.GetString("Records", "PreviusStepZoom", ""), "<>");

  // The program again (Esci ended it), the set again: the same picture.
  app_.reset();
  Settle();
  view = OpenView(ktr);
  ASSERT_NE(view, nullptr);
  EXPECT_DOUBLE_EQ(view->zoom(), zoom);
  const GeoPoint again = CentreOf(view);
  // Within a few pixels (the scroll bars place the view in steps): one pixel
  // is zoom / 10000 map units.
  const MapSetHeader& h = view->raster_map()->GetSetHeader();
  const double pixel_lon = h.ratio_x * zoom / 10000.0 + 1, pixel_lat = h.ratio_y * zoom / 10000.0 + 1;
  EXPECT_LE(std::abs(again.lon - centre.lon), 5 * pixel_lon) << GetParam().name;
  EXPECT_LE(std::abs(again.lat - centre.lat), 5 * pixel_lat) << GetParam().name;
}

// Opened and left with Cartine > Esci again and again, a view nobody moved
// stores the very centre it came back to: the mouse passing over it moves
// nothing either.
TEST_F(ViewStateCloseTest, AViewLeftAsItCameBackStoresTheSameCentre) {
  const std::string ktr = CopySample("monaco");
  auto stored = [&] {
    return ReadProfileString(ktr, "Records", "PreviusMousePosLon", "") + "," +
           ReadProfileString(ktr, "Records", "PreviusMousePosLat", "");
  };
  const std::string first = stored();
  ASSERT_NE(first, ",");
  for (int cycle = 0; cycle < 3; ++cycle) {
    CKestrinView* view = OpenView(ktr);
    ASSERT_NE(view, nullptr);
    if (cycle == 1) {
      for (const QPoint at : {QPoint(10, 10), QPoint(300, 200), QPoint(view->width() / 2, view->height() / 2)})
        QTest::mouseMove(view, at);
      Settle();
    }
    app_->main_window()->SendCommand(ID_APP_EXIT);
    Settle();
    EXPECT_EQ(stored(), first) << "after cycle " << cycle + 1;
    app_.reset();
    Settle();
  }
}

// A window manager gives the main window its final size only after the set
// has opened in it (a maximised window, a screen of another size): the
// stored centre is put back into the view of that size, so that a click
// reaches the same map point at every opening, and the mouse passing over
// the view and Cartine > Esci write the stored centre back unchanged.
TEST_F(ViewStateCloseTest, TheCentreIsPutBackOnceTheWindowHasItsFinalSize) {
  const std::string ktr = CopySample("monaco");
  auto stored = [&] {
    return ReadProfileString(ktr, "Records", "PreviusMousePosLon", "") + "," +
           ReadProfileString(ktr, "Records", "PreviusMousePosLat", "");
  };
  const std::string first = stored();
  ASSERT_NE(first, ",");
  const QPoint clicks[] = {QPoint(600, 400), QPoint(100, 80)};
  std::vector<GeoPoint> seen_first;  // where the clicks land at the first opening
  for (int cycle = 0; cycle < 4; ++cycle) {
    SCOPED_TRACE(cycle + 1);
    StartApp();
    app_->main_window()->show();
    app_->main_window()->resize(1000, 700);
    Settle();
    CKestrinView* view = OpenView(ktr);
    ASSERT_NE(view, nullptr);
    app_->main_window()->resize(1300, 960);
    Settle();
    const MapSetHeader& h = view->raster_map()->GetSetHeader();
    const double pixel_lon = h.ratio_x * view->zoom() / 10000.0 + 1, pixel_lat = h.ratio_y * view->zoom() / 10000.0 + 1;
    for (size_t i = 0; i < std::size(clicks); ++i) {
      GeoPoint g{};
      view->viewport().WindowToGeo(clicks[i].x(), clicks[i].y(), &g);
      if (cycle == 0) {
        seen_first.push_back(g);
        continue;
      }
      EXPECT_LE(std::abs(g.lon - seen_first[i].lon), pixel_lon) << "click " << i;
      EXPECT_LE(std::abs(g.lat - seen_first[i].lat), pixel_lat) << "click " << i;
    }
    for (const QPoint at : {QPoint(40, 40), QPoint(view->width() / 2, view->height() / 3)}) QTest::mouseMove(view, at);
    Settle();
    app_->main_window()->SendCommand(ID_APP_EXIT);
    Settle();
    EXPECT_EQ(stored(), first);
    app_.reset();
    Settle();
  }
}

// A set opened untouched with a stored centre, its window then given two new
// sizes: the stored centre stays in the middle of the view through both, not
// only through the first.
TEST_F(ViewStateCloseTest, TheStoredCentreStaysInTheMiddleThroughTwoResizes) {
  const std::string ktr = CopySample("liechtenstein");
  StartApp();
  app_->main_window()->show();
  app_->main_window()->resize(1000, 700);
  Settle();
  CKestrinView* view = OpenView(ktr);
  ASSERT_NE(view, nullptr);
  // A centre stored away from the set's middle, where it opens with none.
  const MapSetHeader first = view->raster_map()->GetSetHeader();
  const GeoPoint stored{static_cast<int32_t>(first.west + (static_cast<int64_t>(first.east) - first.west) * 9 / 20),
                        static_cast<int32_t>(first.south + (static_cast<int64_t>(first.north) - first.south) * 9 / 20)};
  app_->main_window()->SendCommand(ID_FILE_CLOSE);
  Settle();
  ASSERT_TRUE(WriteProfileString(ktr, "Records", "PreviusMousePosLon", std::to_string(static_cast<uint32_t>(stored.lon))));
  ASSERT_TRUE(WriteProfileString(ktr, "Records", "PreviusMousePosLat", std::to_string(static_cast<uint32_t>(stored.lat))));
  view = OpenView(ktr);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->centre_position().lon, stored.lon);
  const MapSetHeader* h = &view->raster_map()->GetSetHeader();
  const double pixel_lon = h->ratio_x * view->zoom() / 10000.0 + 1, pixel_lat = h->ratio_y * view->zoom() / 10000.0 + 1;
  // Both narrower than the set, so that its middle can be put anywhere.
  for (const QSize size : {QSize(800, 560), QSize(900, 640)}) {
    SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
    app_->main_window()->resize(size);
    Settle();
    const GeoPoint middle = CentreOf(view);
    EXPECT_LE(std::abs(middle.lon - stored.lon), pixel_lon);
    EXPECT_LE(std::abs(middle.lat - stored.lat), pixel_lat);
    EXPECT_EQ(view->centre_position().lon, stored.lon);
    EXPECT_EQ(view->centre_position().lat, stored.lat);
  }
}

std::string ClosePathName(const ::testing::TestParamInfo<ClosePath>& info) {
  static const char* const names[] = {"MapWindowCloseBox", "CartineChiudi", "CartineEsci", "MainWindowCloseBox"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(EveryClosePath, ViewStateCloseTest, ::testing::ValuesIn(kClosePaths), ClosePathName);

}  // namespace
}  // namespace tebin
