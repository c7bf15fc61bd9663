// The map window as a person uses it, on the real sample sets: what stays on
// screen after the windows are tiled, after the lens is turned off and while
// the measurer's tip follows the mouse.
#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include "app/frame_fleet_topic.h"
#include "app/kestrin_doc.h"
#include "foundation/geo/angle_text.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/string_ids.h"
#include "view/places/small_dialogs.h"
#include "rastermap/ui/missing_image_dlg.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tests/support/temp_dir.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/qt_text.h"
#include "view/tools/measure_tool.h"
#include "tests/app/app_fixture.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

class MapWindowTest : public testing::AppFixture {
 protected:
  CKestrinView* Open(const std::string& set) {
    auto* doc = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(CopySample(set)));
    EXPECT_NE(doc, nullptr);
    return doc ? dynamic_cast<CKestrinView*>(doc->views().front()) : nullptr;
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
};

void Send(CKestrinView* view, uint32_t message, int x, int y, uint32_t flags = 0) {
  view->SendMessage(message, flags, MakeLParam(x, y));
}

// The first column where the screen differs from a fresh drawing, or -1.
int FirstStaleColumn(CKestrinView* view) {
  const QImage screen = view->BackingImage().convertToFormat(QImage::Format_RGB32);
  const QImage fresh = view->CaptureClientBitmap().convertToFormat(QImage::Format_RGB32);
  if (screen.size() != fresh.size()) return 0;
  for (int x = 0; x < screen.width(); ++x)
    for (int y = 0; y < screen.height(); ++y)
      if (screen.pixel(x, y) != fresh.pixel(x, y)) return x;
  return -1;
}

TEST_F(MapWindowTest, TiledWindowsShowNoColumnOfTheOldPicture) {
  StartApp();
  app_->main_window()->resize(1200, 800);
  CKestrinView* monaco = Open("monaco");
  CKestrinView* liechtenstein = Open("liechtenstein");
  ASSERT_TRUE(monaco && liechtenstein);
  Settle();
  app_->main_window()->SendCommand(ID_WINDOW_TILE_VERT);
  Settle();
  for (CKestrinView* view : {monaco, liechtenstein})
    EXPECT_EQ(FirstStaleColumn(view), -1) << "client width " << view->ClientRect().width();
}

TEST_F(MapWindowTest, TheLensLeavesNoArcOfItsRimWhenTurnedOff) {
  StartApp();
  CKestrinView* view = Open("monaco");
  ASSERT_NE(view, nullptr);
  Settle();
  app_->main_window()->SendCommand(CKestrinView::kCmdLens);
  ASSERT_TRUE(view->lens_on());
  Send(view, WM_MOUSEMOVE, 300, 250);
  Send(view, WM_LBUTTONUP, 300, 250);
  Settle();
  app_->main_window()->SendCommand(CKestrinView::kCmdLens);
  Settle();
  EXPECT_EQ(FirstStaleColumn(view), -1);
}

TEST_F(MapWindowTest, TheMeasurerTipShowsTheDistanceToTheMouseWhereItIs) {
  StartApp();
  CKestrinView* view = Open("monaco");
  ASSERT_NE(view, nullptr);
  Settle();
  app_->main_window()->SendCommand(CKestrinView::kCmdMeasurer);
  ASSERT_TRUE(view->measurer_on());
  Send(view, WM_MOUSEMOVE, 100, 100);
  Send(view, WM_LBUTTONUP, 100, 100);
  Send(view, WM_MOUSEMOVE, 150, 120);
  QTest::qWait(300);  // the tip shows after the mouse rests
  ASSERT_FALSE(QToolTip::text().isEmpty());
  // Each move shows the leg to where the mouse is now.
  for (const QPoint p : {QPoint(200, 150), QPoint(250, 180), QPoint(300, 210)}) {
    Send(view, WM_MOUSEMOVE, p.x(), p.y());
    const CMeasureTool::Point& first = view->measurer()->points().front();
    const uint32_t leg =
        MeasureLegLength(first.lon, first.lat, view->mouse_position().lon, view->mouse_position().lat);
    EXPECT_EQ(FromQString(QToolTip::text()), MeasureLabel(leg, leg)) << p.x();
  }
}

TEST_F(MapWindowTest, CursorShowsThePositionWindowThatFollowsTheMouse) {
  StartApp();
  CKestrinView* view = Open("monaco");
  ASSERT_NE(view, nullptr);
  Settle();
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdViewCursor));
  const CPositionDlg* position = CKestrinView::position_dialog();
  ASSERT_TRUE(position && position->isVisible());
  for (const QPoint p : {QPoint(100, 120), QPoint(300, 200)}) {
    Send(view, WM_MOUSEMOVE, p.x(), p.y());
    EXPECT_EQ(position->ItemText(CPositionDlg::kLon), FormatAngle(view->mouse_position().lon, true));
    EXPECT_EQ(position->ItemText(CPositionDlg::kLat), FormatAngle(view->mouse_position().lat, true));
  }
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdViewCursor));
  EXPECT_FALSE(position->isVisible());
}

TEST_F(MapWindowTest, TheZoomWindowTakesTheNewLanguageAndStaysShown) {
  StartApp();
  ASSERT_NE(Open("monaco"), nullptr);
  Settle();
  CMainFrame& frame = *app_->main_window();
  ASSERT_TRUE(frame.SendCommand(res::kCmdZoomDialog));
  CZoomDlg* zoom = CKestrinView::zoom_dialog();
  ASSERT_TRUE(zoom && zoom->shown());
  EXPECT_EQ(zoom->ItemText(res::kCtlAreaButton), "&Zona");
  ASSERT_TRUE(frame.SendCommand(res::kCmdEnglish));
  EXPECT_EQ(zoom, CKestrinView::zoom_dialog());
  EXPECT_EQ(zoom->ItemText(res::kCtlAreaButton), "&Zone");
  EXPECT_TRUE(zoom->shown() && zoom->isVisible());
  ASSERT_TRUE(frame.SendCommand(res::kCmdItalian));
  EXPECT_EQ(zoom->ItemText(res::kCtlAreaButton), "&Zona");
}

TEST_F(MapWindowTest, TheFleetRepaintTickLeavesTheStatusTextAlone) {
  StartApp();
  CKestrinView* view = Open("monaco");
  ASSERT_NE(view, nullptr);
  Settle();
  CMainFrame& frame = *app_->main_window();
  FrameFleetTopic& fleet = frame.fleet();
  fleet.ToggleFleet();
  const std::string wait = LoadResString(res::kStrDrawingWait);
  // How often `text` was written to the status bar since the `from`th text.
  const auto written = [this](size_t from, const std::string& text) {
    const auto& texts = hooks_.status_texts();
    return std::count(texts.begin() + static_cast<std::ptrdiff_t>(from), texts.end(), text);
  };
  // A repaint of its own says "Aspetta" while it draws.
  size_t from = hooks_.status_texts().size();
  view->Invalidate();
  view->UpdateWindow();
  ASSERT_GT(written(from, wait), 0);
  Settle();
  // The fleet's one-second tick redraws every view without it.
  from = hooks_.status_texts().size();
  FleetHost& host = fleet;
  host.SetTimer(FleetSupplierLink::kRepaintTimerId, 10);
  QTest::qWait(100);
  host.KillTimer(FleetSupplierLink::kRepaintTimerId);
  EXPECT_GT(written(from, LoadResString(res::kStrDrawingNetwork)), 0) << "the tick drew the views";
  EXPECT_EQ(written(from, wait), 0);
}

TEST_F(MapWindowTest, CatalogAndZoneCommandsNeedWhatTheyWorkOn) {
  StartApp();
  CKestrinView* view = Open("monaco");
  ASSERT_NE(view, nullptr);
  auto* doc = dynamic_cast<CKestrinDoc*>(view->document());
  ASSERT_TRUE(doc->data().network_open());
  CMainFrame& frame = *app_->main_window();
  const int catalog_commands[] = {res::kCmdCatalogAddElement, res::kCmdCatalogDeleteElement,
                                  res::kCmdCatalogMoveElement, res::kCmdCatalogModifyElement, res::kCmdReadElement,
                                  res::kCmdToolCatalogs};
  // An open network alone: no catalog shown, no zone chosen.
  for (const int id : catalog_commands) EXPECT_FALSE(frame.QueryCommandState(id).enabled()) << id;
  EXPECT_FALSE(frame.QueryCommandState(res::kCmdAreaView).enabled());

  ASSERT_GE(doc->data().element_selection().Add(ElementCondition{1, 0, 0, ""}), 0);
  for (const int id : catalog_commands) EXPECT_TRUE(frame.QueryCommandState(id).enabled()) << id;
  ASSERT_TRUE(frame.SendCommand(res::kCmdReadElement));
  EXPECT_EQ(frame.QueryCommandState(res::kCmdReadElement).check(), 1);
  EXPECT_EQ(frame.QueryCommandState(res::kCmdCatalogAddElement).check(), 0);

  ASSERT_GE(doc->data().current_zone().Add(SegmentCondition{1, 0, "1"}), 0);
  EXPECT_TRUE(frame.QueryCommandState(res::kCmdAreaView).enabled());
  EXPECT_EQ(frame.QueryCommandState(res::kCmdAreaView).check(), 0);
}

TEST_F(MapWindowTest, TheFleetPositionCorrectionShowsTheCrossOverTheMap) {
  StartApp();
  CKestrinView* view = Open("monaco");
  ASSERT_NE(view, nullptr);
  Settle();
  FrameFleetTopic& fleet = app_->main_window()->fleet();
  fleet.ToggleFleet();
  ASSERT_NE(fleet.fleet(), nullptr);
  for (const bool on : {true, false}) {
    fleet.fleet()->set_correction_mode(on);
    Send(view, WM_MOUSEMOVE, 200, 150);
    EXPECT_EQ(view->cursor().shape(), on ? Qt::CrossCursor : Qt::ArrowCursor) << on;
  }
}

// Monaco with the tile under the view's centre at its opening scale known:
// the picture before anything happens to the tile, the tile's file and where
// it lies on the window.
class DamagedTileTest : public MapWindowTest {
 protected:
  void SetUp() override {
    StartApp();
    doc_ = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(CopySample("monaco")));
    ASSERT_NE(doc_, nullptr);
    view_ = dynamic_cast<CKestrinView*>(doc_->views().front());
    Settle();
    const Viewport& v = view_->viewport();
    const MapPoint centre = v.WindowToMap(WindowPoint{v.client_width() / 2, v.client_height() / 2});
    CTebinMap& map = doc_->map();
    for (int i = 0; i < map.total_maps(); ++i) {
      const PixelBox& b = map.pixel_box(i);
      if (map.map_scale(i) != view_->zoom() || centre.x < b.left || centre.x > b.right || centre.y < b.top ||
          centre.y > b.bottom)
        continue;
      tile_ = i;
      const WindowPoint a = v.MapToWindow(b.left, b.top), z = v.MapToWindow(b.right + 1, b.bottom + 1);
      tile_rect_ = QRect(QPoint(a.x, a.y), QPoint(z.x - 1, z.y - 1)) & view_->ClientRect();
    }
    ASSERT_GE(tile_, 0);
    const MapArea& area = map.areas()[map.map_record(tile_).area];
    file_ = ResolvePath(area.tile_folder + FromWindowsPath(map.map_name(tile_)));
    ASSERT_TRUE(Env::Default()->FileExists(file_)) << file_;
    reference_ = Fresh();
    map.FreeBitmapCache(-1, -1);
  }
  QImage Fresh() { return view_->CaptureClientBitmap().convertToFormat(QImage::Format_RGB32); }
  QImage Screen() { return view_->BackingImage().convertToFormat(QImage::Format_RGB32); }
  void Redraw() {
    view_->InvalidateMapBitmap();
    view_->Invalidate();
    Settle();
  }
  // Pixels of `image` outside the tile that differ from the reference.
  int ChangedOutsideTheTile(const QImage& image) const {
    int changed = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        changed += !tile_rect_.adjusted(-1, -1, 1, 1).contains(x, y) && image.pixel(x, y) != reference_.pixel(x, y);
    return changed;
  }
  int ChangedInsideTheTile(const QImage& image) const {
    int changed = 0;
    for (int y = tile_rect_.top(); y <= tile_rect_.bottom(); ++y)
      for (int x = tile_rect_.left(); x <= tile_rect_.right(); ++x)
        changed += image.pixel(x, y) != reference_.pixel(x, y);
    return changed;
  }
  // Pixels where two pictures of the same size differ.
  static int Differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  }
  int BoxesNaming(const std::string& name) const {
    int n = 0;
    for (const auto& box : hooks_.boxes()) n += box.text.find(name) != std::string::npos;
    return n;
  }

  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
  int tile_ = -1;
  QRect tile_rect_;
  std::string file_;
  QImage reference_;
};

TEST_F(DamagedTileTest, ADamagedTileIsAHoleInAMapDrawnWithItsNetworkAndIsToldOnce) {
  const std::string bytes = testing::ReadFile(file_);
  ASSERT_GT(bytes.size(), 3000u);
  testing::WriteFile(file_, bytes.substr(0, 3000));
  Redraw();
  EXPECT_EQ(BoxesNaming(FileNameOf(file_)), 1);
  const QImage screen = Screen();
  EXPECT_EQ(ChangedOutsideTheTile(screen), 0);  // every other tile, the network and the overlays
  EXPECT_GT(ChangedInsideTheTile(screen), tile_rect_.width() * tile_rect_.height() / 2);
  EXPECT_EQ(screen, Fresh());

  // Another scale and back: the right picture each time, nothing told again.
  const double zoom = view_->zoom();
  view_->OnScaleUp();
  Settle();
  EXPECT_NE(view_->zoom(), zoom);
  EXPECT_EQ(Screen(), Fresh());
  view_->OnScaleDown();
  Settle();
  EXPECT_EQ(view_->zoom(), zoom);
  EXPECT_EQ(Screen(), Fresh());  // the set's edge may have moved the centre
  // Scrolling moves the picture and draws what it uncovers.
  const double position = view_->viewport().position(Axis::kY);
  view_->SendMessage(WM_VSCROLL, ScrollWParam(SB_LINEDOWN, 0), 0);
  Settle();
  EXPECT_NE(view_->viewport().position(Axis::kY), position);
  // A line the window's edge cuts may step one pixel apart from the same
  // line cut elsewhere; an old picture left behind differs everywhere.
  const QImage scrolled = Screen();
  const QImage fresh = Fresh();
  ASSERT_EQ(scrolled.size(), fresh.size());
  EXPECT_LT(Differing(scrolled, fresh), 20);
  EXPECT_EQ(BoxesNaming(FileNameOf(file_)), 1);
}

// The three answers of the missing image dialog, for a tile that is gone.
class MissingTileTest : public DamagedTileTest {
 protected:
  void SetUp() override {
    DamagedTileTest::SetUp();
    moved_to_ = spare_.path() + "images";
    ASSERT_TRUE(Env::Default()->CreateDir(moved_to_));
    ASSERT_TRUE(Env::Default()->RenameFile(file_, moved_to_ + "/" + FileNameOf(file_)));
  }
  // Draws with the tile gone, answering the dialog with `button`; returns
  // how many times it was asked.
  int DrawAnswering(int button, const std::string& folder = {}) {
    int asked = 0;
    // Polls only while this call runs: a dialog that never comes leaves no
    // watcher behind for the next test.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      ++asked;
      if (!folder.empty()) dialog->SetItemText(CMissingImageDlg::kPath, folder);
      qobject_cast<QAbstractButton*>(dialog->Item(button))->click();
    });
    watch.start(5);
    Redraw();
    QTest::qWait(200);
    return asked;
  }

  testing::TempDir spare_;
  std::string moved_to_;
};

TEST_F(MissingTileTest, IgnoringTheImageIsNotAskedAgainAndTheRestIsDrawn) {
  EXPECT_EQ(DrawAnswering(CMissingImageDlg::kIgnore), 1);
  EXPECT_EQ(ChangedOutsideTheTile(Screen()), 0);
  EXPECT_EQ(DrawAnswering(CMissingImageDlg::kIgnore), 0);
  EXPECT_TRUE(view_->maps_shown());
}

TEST_F(MissingTileTest, NoImagesDrawsTheSetWithoutMaps) {
  EXPECT_EQ(DrawAnswering(CMissingImageDlg::kNoImages), 1);
  Settle();
  EXPECT_FALSE(view_->maps_shown());
  EXPECT_FALSE(doc_->map().maps_shown());
}

TEST_F(MissingTileTest, RetryLooksInTheFolderTheUserNames) {
  // Where the user says the images are: every tile, the missing one too.
  const std::string tiles = doc_->map().areas()[0].tile_folder;
  const std::string cd = spare_.path() + "cd";
  testing::CopyTree(tiles, cd);
  const std::string name = doc_->map().map_name(tile_);
  ASSERT_TRUE(Env::Default()->RenameFile(moved_to_ + "/" + FileNameOf(file_), ResolvePath(cd + "/" + FromWindowsPath(name))));
  EXPECT_EQ(DrawAnswering(CMissingImageDlg::kRetry, cd), 1);
  Settle();
  EXPECT_EQ(ChangedInsideTheTile(Screen()), 0);
  EXPECT_EQ(ChangedOutsideTheTile(Screen()), 0);
  EXPECT_EQ(ReadProfileString(doc_->map_set_path(), "DISKS", "Disk1", ""), cd);
}

}  // namespace
}  // namespace tebin
