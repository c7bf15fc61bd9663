// The map window as a person uses it, on the real sample sets: what stays on
// screen after the windows are tiled, after the lens is turned off and while
// the measurer's tip follows the mouse.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include "app/child_frame.h"
#include "app/frame_fleet_topic.h"
#include "app/doc_data.h"
#include "app/doc_gis_topic.h"
#include "app/kestrin_doc.h"
#include "foundation/geo/angle_text.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/string_ids.h"
#include "view/places/goto_dialog.h"
#include "view/places/small_dialogs.h"
#include "tests/support/next_modal.h"
#include "rastermap/ui/missing_image_dlg.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tests/support/temp_dir.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/qt_hooks.h"
#include "tebin/ui/resources.h"
#include "tebin/ui/qt_text.h"
#include "view/tools/measure_tool.h"
#include "tests/app/app_fixture.h"
#include "tests/app/status_bar_hooks.h"
#include "view/ui/kestrin_view.h"
#include "view/ui/zoom_dialog.h"
#include "tebin/ui/frame.h"
#include "tests/support/scroll_bar_parts.h"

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
  // The tip shows once the mouse has rested (later on a loaded machine).
  ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::text().isEmpty(); }, 5000));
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

TEST_F(MapWindowTest, TheGoToDialogListsTheZoneKindsInTheInterfaceLanguage) {
  StartApp();
  ASSERT_NE(Open("monaco"), nullptr);
  Settle();
  CMainFrame& frame = *app_->main_window();
  const auto kinds = [&frame] {
    QStringList items;
    testing::OnNextModal([&items](Dialog* d) {
      if (auto* combo = d->ItemAs<QComboBox>(CGoToDlg::kLevelCombo))
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
      d->EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(frame.SendCommand(res::kCmdGoto));
    return items.join(",");
  };
  EXPECT_EQ(kinds(), QString::fromUtf8("Località,Città,Provincia,Regione,Stato,Nazione"));
  ASSERT_TRUE(frame.SendCommand(res::kCmdEnglish));
  EXPECT_EQ(kinds(), "Locality,Town,Province,Region,State,Nation");
  ASSERT_TRUE(frame.SendCommand(res::kCmdItalian));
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

// With the off-screen copy kept (the fleet link keeps it while connected),
// "Ridisegna" only copies it; that repaint and those that draw anew say
// "Aspetta" while they run and give the status bar back afterwards.
TEST_F(MapWindowTest, RepaintsOverTheKeptCopyGiveTheStatusBarBack) {
  StartApp();
  CKestrinView* view = Open("monaco");
  ASSERT_NE(view, nullptr);
  testing::StatusBarHooks status(app_->main_window()->status_bar());
  view->EnableMapBitmap(true);
  const std::string wait = LoadResString(res::kStrDrawingWait);
  const std::pair<const char*, std::function<void()>> repaints[] = {
      {"Ridisegna", [this] { app_->main_window()->SendCommand(res::kCmdRedraw); }},
      {"line scroll", [view] { view->SendMessage(WM_VSCROLL, ScrollWParam(SB_LINEDOWN, 0), 0); }},
      {"zoom in", [view] { view->OnScaleUp(); }},
  };
  for (const auto& [name, repaint] : repaints) {
    // An unchanged pass builds the copy the next one may use.
    view->Invalidate();
    view->UpdateWindow();
    Settle();
    const std::string before = status.shown();
    ASSERT_NE(before, wait) << name;
    const size_t first = status.status_texts().size();
    repaint();
    Settle();
    const auto& texts = status.status_texts();
    EXPECT_NE(std::find(texts.begin() + static_cast<std::ptrdiff_t>(first), texts.end(), wait), texts.end()) << name;
    EXPECT_EQ(status.shown(), before) << name;
  }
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

// The zoom dialog as a person uses it: a scale chosen in its list shows in
// the status bar's scale pane at once (the mouse still over the dialog), and
// Zona turns the zoom-area mode on and, chosen again, off.
TEST_F(MapWindowTest, TheZoomDialogsScaleShowsAtOnceAndZonaToggles) {
  StartApp();
  CKestrinView* view = Open("liechtenstein");
  ASSERT_NE(view, nullptr);
  Settle();
  app_->main_window()->SendCommand(res::kCmdZoomDialog);
  Settle();
  CZoomDlg* zoom = CKestrinView::zoom_dialog();
  ASSERT_TRUE(zoom && zoom->built() && zoom->shown());
  auto* combo = qobject_cast<QComboBox*>(zoom->Item(res::kCtlZoomScale1Box));
  ASSERT_NE(combo, nullptr);
  StatusBar* bar = app_->main_window()->status_bar();
  const int pane = bar->CommandToIndex(res::kStrIndicatorScale);
  ASSERT_GE(pane, 0);
  for (const char* scale : {"25.000", "100.000"}) {
    const int index = combo->findText(scale, Qt::MatchContains);
    ASSERT_GE(index, 0) << scale;
    combo->setCurrentIndex(index);
    combo->activated(index);  // as a choice in the list signals it
    QApplication::processEvents();
    std::string digits = scale;
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    EXPECT_EQ(bar->PaneText(pane), "1:" + digits);
  }

  for (const bool on : {true, false, true}) {
    app_->main_window()->SendCommand(res::kCmdZoomArea);
    EXPECT_EQ(zoom->zoom_area_mode(), on);
  }
}

// The zoom dialog's list opens on the entry of the scale in force: when the
// dialog is opened, and when another window of the set, at another scale,
// becomes the active one.
TEST_F(MapWindowTest, TheZoomDialogsListOpensOnTheCurrentScale) {
  StartApp();
  CKestrinView* first = Open("liechtenstein");
  ASSERT_NE(first, nullptr);
  Settle();
  const auto zoom_at = [](CKestrinView* view, double scale) {
    view->scroll().ZoomAt(scale, view->ClientRect().width() / 2, view->ClientRect().height() / 2, false);
    Settle();
    ASSERT_EQ(view->viewport().zoom(), scale);
  };
  zoom_at(first, 25000);
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdZoomDialog));
  Settle();
  CZoomDlg* zoom = CKestrinView::zoom_dialog();
  ASSERT_TRUE(zoom && zoom->built() && zoom->shown());
  auto* combo = qobject_cast<QComboBox*>(zoom->Item(res::kCtlZoomScale1Box));
  ASSERT_NE(combo, nullptr);
  ASSERT_GT(combo->findText("25.000", Qt::MatchContains), 0) << "not the first entry";
  EXPECT_EQ(combo->currentIndex(), combo->findText("25.000", Qt::MatchContains));

  ASSERT_TRUE(app_->main_window()->SendCommand(ID_WINDOW_NEW));
  Settle();
  auto* second = dynamic_cast<CKestrinView*>(first->document()->views().back());
  ASSERT_TRUE(second != nullptr && second != first);
  zoom_at(second, 100000);
  const struct {
    CKestrinView* view;
    const char* entry;
  } turns[] = {{first, "25.000"}, {second, "100.000"}};
  for (const auto& turn : turns) {
    SCOPED_TRACE(turn.entry);
    dynamic_cast<ChildFrame*>(turn.view->parent_frame())->ActivateFrame();
    Settle();
    EXPECT_EQ(combo->currentIndex(), combo->findText(turn.entry, Qt::MatchContains));
    EXPECT_EQ(zoom->ItemText(res::kCtlZoomScale1Box), turn.entry);
  }
}

// Vai al Punto with a position it cannot take: a message that says what is
// expected, the dialog open with the text kept and the focus on its box, the
// map where it was; a position outside the set is said so, and the next
// go-to shows the text again.
TEST_F(MapWindowTest, TheGoToDialogRefusesABadPositionAndKeepsItsText) {
  StartApp();
  CKestrinView* view = Open("liechtenstein");
  ASSERT_NE(view, nullptr);
  Settle();
  const double x = view->viewport().position(Axis::kX), y = view->viewport().position(Axis::kY);
  struct Case {
    const char* lon;
    const char* lat;
    int box;
    const char* says;
  };
  const Case cases[] = {
      {"abc", "47.08.00", CGoToDlg::kLongitude, "Longitudine non valida"},
      {"99.99.99", "47.08.00", CGoToDlg::kLongitude, "Longitudine non valida"},
      {"9.31.00", "47.61", CGoToDlg::kLatitude, "Latitudine non valida"},
      {"9.31.00", "95", CGoToDlg::kLatitude, "Latitudine non valida"},
  };
  for (const Case& c : cases) {
    const size_t boxes = hooks_.boxes().size();
    std::string kept;
    bool stayed = false, focused = false;
    testing::OnNextModal([&](Dialog* dialog) {
      dialog->SetItemText(CGoToDlg::kLongitude, c.lon);
      dialog->SetItemText(CGoToDlg::kLatitude, c.lat);
      dialog->ItemAs<QAbstractButton>(IDOK)->click();
      stayed = dialog->isVisible();
      kept = dialog->ItemText(c.box);
      focused = dialog->focusWidget() == dialog->Item(c.box);
      dialog->EndDialog(IDCANCEL);
    });
    app_->main_window()->SendCommand(res::kCmdGoto);
    Settle();
    EXPECT_TRUE(stayed) << c.lon << " " << c.lat;
    EXPECT_TRUE(focused) << c.lon << " " << c.lat;
    EXPECT_EQ(kept, c.box == CGoToDlg::kLongitude ? c.lon : c.lat);
    ASSERT_EQ(hooks_.boxes().size(), boxes + 1) << c.lon << " " << c.lat;
    const std::string& text = hooks_.boxes().back().text;
    EXPECT_EQ(text.rfind(c.says, 0), 0u) << text;
    EXPECT_NE(text.find("gradi.minuti.secondi"), std::string::npos) << text;
  }
  EXPECT_EQ(view->viewport().position(Axis::kX), x);
  EXPECT_EQ(view->viewport().position(Axis::kY), y);

  // Well formed but far from the set: said so, and typed again next time.
  testing::OnNextModal([&](Dialog* dialog) {
    dialog->SetItemText(CGoToDlg::kLongitude, "100.00.00");
    dialog->SetItemText(CGoToDlg::kLatitude, "10.00.00");
    dialog->ItemAs<QAbstractButton>(IDOK)->click();
  });
  app_->main_window()->SendCommand(res::kCmdGoto);
  Settle();
  ASSERT_FALSE(hooks_.boxes().empty());
  EXPECT_EQ(hooks_.boxes().back().text, "La posizione scelta non e' compresa nell'area geografica");
  std::string shown;
  testing::OnNextModal([&](Dialog* dialog) {
    shown = dialog->ItemText(CGoToDlg::kLongitude);
    dialog->EndDialog(IDCANCEL);
  });
  app_->main_window()->SendCommand(res::kCmdGoto);
  EXPECT_EQ(shown, "100.00.00");
  EXPECT_EQ(view->viewport().position(Axis::kX), x);
}

// Length in pixels of a scroll bar's thumb, as the style draws it.
int ThumbLength(QScrollBar* bar) {
  const QRect thumb = testing::ScrollBarPartRect(bar, QStyle::SC_ScrollBarSlider);
  const QRect groove = testing::ScrollBarPartRect(bar, QStyle::SC_ScrollBarGroove);
  return bar->orientation() == Qt::Horizontal ? thumb.width() * 1000 / groove.width()
                                              : thumb.height() * 1000 / groove.height();
}

// Each scroll thumb is the visible share of the set, at every scale, and
// dragging it by its own length moves the map by one window.
TEST_F(MapWindowTest, ScrollThumbsAreTheVisibleShareOfTheSet) {
  StartApp();
  app_->main_window()->resize(1600, 1000);
  CKestrinView* view = Open("liechtenstein");
  ASSERT_NE(view, nullptr);
  Settle();
  for (const double scale : {12500.0, 25000.0, 50000.0, 100000.0}) {
    view->scroll().ZoomAt(scale, view->ClientRect().width() / 2, view->ClientRect().height() / 2, false);
    Settle();
    const Viewport& v = view->viewport();
    ASSERT_EQ(v.zoom(), scale);
    const struct {
      Axis axis;
      int bar;
      int client;
    } axes[] = {{Axis::kX, SB_HORZ, v.client_width()}, {Axis::kY, SB_VERT, v.client_height()}};
    for (const auto& a : axes) {
      QScrollBar* bar = view->scroll_bar(a.bar);
      ASSERT_NE(bar, nullptr);
      if (!bar->isVisible()) continue;  // the whole set is in the window
      // Thousandths of the groove; the style keeps a thumb at least a few pixels long.
      const double share = a.client / (a.client + v.extent(a.axis));
      EXPECT_NEAR(ThumbLength(bar), share * 1000, 12) << scale << (a.axis == Axis::kX ? " across" : " down");
      // One thumb length of drag is one window of the map.
      EXPECT_NEAR(bar->pageStep() * v.extent(a.axis) / v.range(a.axis), a.client, 1.0) << scale;
    }
  }
}

// Every tool shows its own cursor over the map, drawn for the program, with
// its hot spot; the zoom-area mode and the lens too.
TEST_F(MapWindowTest, EveryToolShowsItsCursor) {
  StartApp();
  CKestrinView* view = Open("liechtenstein");
  ASSERT_NE(view, nullptr);
  Settle();
  auto* doc = dynamic_cast<CKestrinDoc*>(view->document());
  ASSERT_NE(doc, nullptr);
  auto expect_cursor = [&](int id, const std::string& what) {
    Send(view, WM_MOUSEMOVE, 300, 200);
    const QCursor shown = view->cursor();
    const QCursor drawn = CurrentResources().Cursor(id);
    ASSERT_EQ(drawn.shape(), Qt::BitmapCursor) << "no picture for cursor " << id;
    EXPECT_EQ(shown.shape(), Qt::BitmapCursor) << what;
    EXPECT_EQ(shown.hotSpot(), drawn.hotSpot()) << what;
    EXPECT_EQ(shown.pixmap().toImage(), drawn.pixmap().toImage()) << what << " shows another cursor than " << id;
  };
  const std::pair<int, int> tools[] = {{1, 2040},  {2, 2034},  {3, 2114},  {4, 2036},  {5, 2109},  {6, 2039},
                                       {7, 2061},  {8, 2061},  {9, 2034},  {10, 2114}, {11, 2115}, {12, 2117},
                                       {13, 2116}, {14, 2111}, {15, 2113}, {16, 2110}, {17, 2112}, {18, 2053},
                                       {21, 2053}};
  for (const auto& [tool, id] : tools) {
    doc->data().SetToolMode(tool);
    expect_cursor(id, "tool " + std::to_string(tool));
  }
  doc->data().SetToolMode(0);
  app_->main_window()->SendCommand(res::kCmdZoomArea);
  expect_cursor(150, "zoom area");
  app_->main_window()->SendCommand(res::kCmdZoomArea);
  Send(view, WM_MOUSEMOVE, 300, 200);
  EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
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

// Liechtenstein with its thematic map on and two tiles cut short, drawn with
// the program's own Escape poll, which lets queued work run in the middle of
// a pass. What the passes report must come after them: a box or dialog that
// opens inside one runs under the poll's input filter and takes no key.
class DamagedThematicTest : public MapWindowTest {
 protected:
  // The fixture's recording with the program's Escape poll; each box notes
  // whether a pass was under way when it came.
  class PollingHooks : public testing::RecordingHooks {
   public:
    int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) override {
      if (inside_pass && inside_pass()) during_pass.push_back(text);
      const int answer = RecordingHooks::MessageBox(text, caption, flags);
      // The program runs on while a box is on screen.
      deepest = std::max(deepest, ++open);
      if (while_open) while_open();
      --open;
      return answer;
    }
    bool PollCancel() override { return qt_.PollCancel(); }
    std::function<bool()> inside_pass;
    std::vector<std::string> during_pass;
    std::function<void()> while_open;
    int open = 0;
    int deepest = 0;  // boxes open at once

   private:
    QtUiHooks qt_;
  };
  // Notes every dialog shown while a pass is under way.
  class ShowWatch : public QObject {
   public:
    bool eventFilter(QObject* target, QEvent* e) override {
      if (e->type() == QEvent::Show && qobject_cast<QDialog*>(target) && inside_pass()) {
        ++shown_during_pass;
        ADD_FAILURE() << "shown while drawing: " << qobject_cast<QWidget*>(target)->windowTitle().toStdString();
      }
      return false;
    }
    std::function<bool()> inside_pass;
    int shown_during_pass = 0;
  };

  void SetUp() override {
    StartApp();
    app_->main_window()->resize(1600, 1000);
    const std::string ktr = CopySample("liechtenstein");
    folder_ = FolderOf(ktr) + "/";
    for (const char* tile : {"cartine/1/0_2.bmp", "cartine/0/1_4.gif"}) ASSERT_NO_FATAL_FAILURE(CutShort(tile));
    doc_ = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(ktr));
    ASSERT_NE(doc_, nullptr);
    ASSERT_TRUE(doc_->data().gis_topic().project().IsShown);
    view_ = dynamic_cast<CKestrinView*>(doc_->views().front());
    ASSERT_NE(view_, nullptr);
    auto inside = [this] { return view_->paint().painting(); };
    polling_.inside_pass = inside;
    watch_.inside_pass = inside;
    qApp->installEventFilter(&watch_);
  }
  void TearDown() override { qApp->removeEventFilter(&watch_); }
  int BoxesNaming(const std::string& name) const {
    int n = 0;
    for (const auto& box : polling_.boxes()) n += box.text.find(name) != std::string::npos;
    return n;
  }
  // Cuts a tile of the set to its first 3,000 bytes.
  void CutShort(const std::string& tile) {
    const std::string path = folder_ + tile;
    const std::string bytes = testing::ReadFile(path);
    ASSERT_GT(bytes.size(), 3000u) << path;
    testing::WriteFile(path, bytes.substr(0, 3000));
  }

  std::string folder_;
  PollingHooks polling_;
  ShowWatch watch_;
  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
};

TEST_F(DamagedThematicTest, DamagedTilesAreToldOnceEachAfterThePassesThatMeetThem) {
  // Every scale, zooming in from the widest, and some arrow keys at each.
  view_->setFocus();
  for (int step = 0; step < 6; ++step) view_->OnScaleUp();
  QTest::qWait(50);
  for (int step = 0; step < 6; ++step) {
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left}) {
      QTest::keyClick(view_, key);
      QTest::qWait(20);
    }
    view_->OnScaleDown();
    QTest::qWait(50);
  }
  QTest::qWait(200);
  EXPECT_EQ(polling_.during_pass, std::vector<std::string>());
  EXPECT_EQ(watch_.shown_during_pass, 0);
  EXPECT_EQ(BoxesNaming("0_2.bmp"), 1);
  EXPECT_EQ(BoxesNaming("1_4.gif"), 1);
  // In the interface's language, the reader's own words after the file.
  for (const auto& box : polling_.boxes()) EXPECT_EQ(box.text.rfind("Impossibile leggere la mappa \"", 0), 0u) << box.text;
  // The program still answers: a pass draws the thematic map to its end.
  EXPECT_FALSE(view_->paint().painting());
}

// Two damaged tiles side by side, met by the same pass: each is told once,
// after the pass, the second when the first's message has closed, though
// passes run while it is on screen.
TEST_F(DamagedThematicTest, TwoDamagedTilesOfOnePassAreToldOneAfterTheOther) {
  ASSERT_NO_FATAL_FAILURE(CutShort("cartine/0/2_4.gif"));
  CTebinMap* map = view_->raster_map();
  ASSERT_NE(map, nullptr);
  int left = -1;
  for (int i = 0; i < map->total_maps(); ++i)
    if (map->map_name(i) == "0\\1_4.gif") left = i;
  ASSERT_GE(left, 0);
  const GeoRect tile = map->geo_rect(left);  // its east edge is 2_4's west edge
  // Without the maps on the way there, so that no pass meets one tile alone.
  view_->paint().SetMapsShown(false);
  view_->ZoomAt(25000, view_->ClientRect().width() / 2, view_->ClientRect().height() / 2, false);
  view_->ScrollToPoint(tile.east, tile.north / 2 + tile.south / 2, -1, -1, true, true);
  Settle();
  ASSERT_EQ(view_->zoom(), 25000);
  ASSERT_EQ(BoxesNaming("1_4.gif") + BoxesNaming("2_4.gif"), 0);
  polling_.while_open = [this] {
    view_->InvalidateMapBitmap();
    view_->Invalidate();
    QTest::qWait(50);
  };
  view_->paint().SetMapsShown(true);
  view_->InvalidateMapBitmap();
  view_->Invalidate();
  // Each box is told after its pass (later on a loaded machine).
  ASSERT_TRUE(QTest::qWaitFor([this] { return BoxesNaming("1_4.gif") + BoxesNaming("2_4.gif") >= 2; }, 5000))
      << BoxesNaming("1_4.gif") << " + " << BoxesNaming("2_4.gif") << " boxes told";
  QTest::qWait(100);
  EXPECT_EQ(BoxesNaming("1_4.gif"), 1);
  EXPECT_EQ(BoxesNaming("2_4.gif"), 1);
  EXPECT_EQ(polling_.deepest, 1);
  EXPECT_EQ(polling_.during_pass, std::vector<std::string>());
  EXPECT_EQ(watch_.shown_during_pass, 0);
  EXPECT_FALSE(view_->paint().painting());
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
