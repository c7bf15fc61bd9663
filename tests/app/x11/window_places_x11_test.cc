// Windows' places under a window manager that frames and maximises them as
// a desktop does: the main window comes back to the rectangle it was left
// at, however often it is opened and left, a segment data window opens
// whole on the screen, its frame included, the start-up tips open over
// the middle of the maximised main window, the legend opens over a
// segment editor that stays in view, the zoom window stays where it stands
// when a language switch builds it again, the position window comes back
// where it was left, a set opened as an icon with its
// bars leaves the main window its size and comes back inside the workspace,
// and an icon restored in a small workspace keeps fitting it.
#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QScrollBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/doc_data.h"
#include "app/doc_netedit_topic.h"
#include "app/frame_fleet_topic.h"
#include "app/frame_lateral_topic.h"
#include "app/kestrin_doc.h"
#include "netedit/ui/segment_viewer.h"
#include "view/places/small_dialogs.h"
#include "view/tools/legend_dlg.h"
#include "view/ui/kestrin_view.h"
#include "view/ui/zoom_dialog.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/command_ids.h"
#include "tebin/ui/dialog.h"
#include "tebin/ui/qt_text.h"
#include "tests/app/app_fixture.h"
#include "tests/app/segment_edit.h"
#include "tests/app/status_bar_hooks.h"
#include "tests/app/x11/window_manager.h"

namespace tebin {
namespace {

constexpr int kLimitMs = 20000;

class WindowPlacesX11Test : public testing::AppFixture {
 protected:
  static void SetUpTestSuite() { wm_ = std::make_unique<testing::WindowManager>(); }
  static void TearDownTestSuite() { wm_.reset(); }
  void SetUp() override { ASSERT_TRUE(wm_->managing()); }

  CMainFrame& frame() { return *app_->main_window(); }
  // The program started, its main window framed and in the state it was
  // stored in.
  void StartFramed() {
    StartApp();
    const bool maximised = frame().isMaximized();
    const int screen_width = QGuiApplication::primaryScreen()->availableGeometry().width();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return testing::WindowManager::Framed(&frame()) &&
                 (!maximised || frame().frameGeometry().width() >= screen_width);
        },
        kLimitMs));
  }
  // Cartine > Esci, and the program gone.
  void Leave() {
    frame().SendCommand(ID_APP_EXIT);
    testing::Settle();
    app_.reset();
    testing::Settle();
  }
  static std::string Stored() { return ReadProfileString(ApplicationProfilePath(), "Records", "StateWindow", ""); }

  static std::unique_ptr<testing::WindowManager> wm_;
};

std::unique_ptr<testing::WindowManager> WindowPlacesX11Test::wm_;

TEST_F(WindowPlacesX11Test, TheMainWindowComesBackToTheRectangleItWasLeftAt) {
  for (const char* state : {"3,100, 80,1100,680", "5,100, 80,1100,680"}) {
    WriteProfileString(ApplicationProfilePath(), "Records", "StateWindow", state);
    for (int cycle = 1; cycle <= 3; ++cycle) {
      StartFramed();
      Leave();
      EXPECT_EQ(Stored(), state) << "after cycle " << cycle;
    }
  }
}

// A stored rectangle off the screen, or as tall as the screen without room
// for the title bar: the whole window, its frame included, lies on the
// screen, its menu and status bars shown.
TEST_F(WindowPlacesX11Test, TheMainWindowStoredOffTheScreenComesBackWholeOnIt) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const std::string full_height = "5,  0,  0," + std::to_string(screen.width()) + "," + std::to_string(screen.height());
  for (const std::string& state : {std::string("0,3000,2000,3400,2300"), std::string("5,-900,-700,-100,-200"),
                                   std::string("5, -1,-20,1023,748"), full_height}) {
    SCOPED_TRACE(state);
    WriteProfileString(ApplicationProfilePath(), "Records", "StateWindow", state);
    WriteProfileString(ApplicationProfilePath(), "Records", "DisplayFirstMessage", "0");
    StartFramed();
    QStatusBar* status = frame().statusBar();
    const auto whole = [&] {
      return screen.contains(frame().frameGeometry()) && screen.contains(status->mapToGlobal(status->rect().bottomRight()));
    };
    EXPECT_TRUE(QTest::qWaitFor(whole, kLimitMs))
        << frame().frameGeometry().x() << "," << frame().frameGeometry().y() << " "
        << frame().frameGeometry().width() << "x" << frame().frameGeometry().height() << " on " << screen.width()
        << "x" << screen.height();
    EXPECT_FALSE(frame().isMaximized());
    Leave();
  }
}

// A map window stored at normal size comes back at that size once the main
// window has its final size: opened (as from the command line) while the
// window manager still maximises the main window, it was fitted to the main
// window's first, smaller workspace and stored again so.
TEST_F(WindowPlacesX11Test, AStoredMapWindowFitsTheWorkspaceTheMainWindowEndsWith) {
  WriteProfileString(ApplicationProfilePath(), "Records", "StateWindow", "3,100, 80,700,480");
  const std::string ktr = CopySample("monaco");
  WriteProfileString(ktr, "Records", "StateWindow", "1, 10, 10,910,510");
  StartApp();
  auto* doc = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(ktr));
  ASSERT_NE(doc, nullptr);
  ChildFrame* child = frame().ActiveChild();
  ASSERT_NE(child, nullptr);
  const int screen_width = QGuiApplication::primaryScreen()->availableGeometry().width();
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame().frameGeometry().width() >= screen_width; }, kLimitMs))
      << "the window manager did not maximise the main window";
  const QRect stored(10, 10, 900, 500);
  EXPECT_TRUE(QTest::qWaitFor([&] { return child->geometry() == stored; }, kLimitMs))
      << child->geometry().x() << "," << child->geometry().y() << " " << child->geometry().width() << "x"
      << child->geometry().height() << " in " << frame().mdi_area()->viewport()->width() << "x"
      << frame().mdi_area()->viewport()->height();
  Leave();
  EXPECT_EQ(ReadProfileString(ktr, "Records", "StateWindow", ""), "5, 10, 10,910,510");
}

// A set closed as an icon with the lateral and fleet bars shown, opened in
// a main window of 800 x 500: the bars leave the main window its size, and
// the window restored from its icon is the workspace's size as it is then,
// its close box in view.
TEST_F(WindowPlacesX11Test, ASetStoredAsAnIconWithItsBarsComesBackInsideTheWorkspace) {
  WriteProfileString(ApplicationProfilePath(), "Records", "StateWindow", "5,100, 80,900,580");
  WriteProfileString(ApplicationProfilePath(), "Records", "DisplayFirstMessage", "0");
  const std::string ktr = CopySample("monaco");
  WriteProfileString(ktr, "Records", "StateWindow", "2,  0,869,196,893");
  WriteProfileString(ktr, "Records", "LateralBar", "1");
  WriteProfileString(ktr, "Fleet", "FleetBar", "1,1");
  StartFramed();
  ASSERT_NE(app_->OpenDocumentFile(ktr), nullptr);
  testing::Settle();
  ChildFrame* child = frame().ActiveChild();
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(child->isMinimized());
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame().lateral().shown() && frame().fleet().bar_shown(); }, kLimitMs));
  testing::Settle();
  EXPECT_EQ(frame().width(), 800);
  EXPECT_EQ(frame().height(), 500);

  child->showNormal();  // the icon's restore button
  QWidget* workspace = frame().mdi_area()->viewport();
  EXPECT_TRUE(QTest::qWaitFor([&] { return child->geometry() == workspace->rect(); }, kLimitMs))
      << child->geometry().width() << "x" << child->geometry().height() << " in " << workspace->width() << "x"
      << workspace->height();
  Leave();
}

// Main window 1300 x 700 with the lateral and fleet bars, the map window
// made an icon, Cartine > Chiudi, the set opened again from the recent list
// (an icon), the main window made 700 x 450: the icon restored fits the
// workspace as it is shown, its close box in view and no scroll bar
// appearing because of it, also once the map's drawing has written its long
// message into the narrow status bar, which takes a second line for it.
TEST_F(WindowPlacesX11Test, AnIconRestoredInASmallWorkspaceFitsIt) {
  WriteProfileString(ApplicationProfilePath(), "Records", "StateWindow", "5, 20, 20,1320,720");
  WriteProfileString(ApplicationProfilePath(), "Records", "DisplayFirstMessage", "0");
  StartFramed();
  testing::StatusBarHooks status(frame().status_bar());
  ASSERT_NE(app_->OpenDocumentFile(CopySample("monaco")), nullptr);
  testing::Settle();
  ASSERT_TRUE(frame().SendCommand(res::kCmdLateralBar));
  ASSERT_TRUE(frame().SendCommand(FrameFleetTopic::kFleetCommand));
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame().lateral().shown() && frame().fleet().bar_shown(); }, kLimitMs));
  testing::Settle();
  frame().ActiveChild()->showMinimized();
  testing::Settle();
  ASSERT_TRUE(frame().SendCommand(ID_FILE_CLOSE));
  testing::Settle();
  ASSERT_TRUE(frame().Children().empty());
  ASSERT_TRUE(frame().SendCommand(ID_FILE_MRU_FILE1));
  testing::Settle();
  ChildFrame* child = frame().ActiveChild();
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(child->isMinimized());
  frame().resize(700, 450);
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame().width() == 700 && frame().height() == 450; }, kLimitMs));
  testing::Settle();

  // The map drawn again, its message told and gone.
  const std::string drawing = LoadResString(res::kStrDrawingNetwork);
  const size_t told_before = status.status_texts().size();
  const auto drawn = [&] {
    const auto& texts = status.status_texts();
    return std::find(texts.begin() + static_cast<std::ptrdiff_t>(told_before), texts.end(), drawing) != texts.end() &&
           status.shown() != drawing;
  };
  child->showNormal();  // the icon's restore button
  ASSERT_TRUE(QTest::qWaitFor(drawn, kLimitMs));
  testing::Settle();
  QMdiArea* area = frame().mdi_area();
  QWidget* workspace = area->viewport();
  EXPECT_FALSE(area->verticalScrollBar()->isVisible());
  EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
  EXPECT_EQ(child->geometry(), workspace->rect())
      << child->geometry().x() << "," << child->geometry().y() << " " << child->geometry().width() << "x"
      << child->geometry().height() << " in " << workspace->width() << "x" << workspace->height();
  Leave();
}

// The main window reaching past the screen's right edge: the segment window,
// opened at the map's top right corner, stays on the screen with its frame.
TEST_F(WindowPlacesX11Test, ASegmentWindowOpensWholeOnTheScreen) {
  StartFramed();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  frame().resize(1000, 600);
  frame().move(screen.right() - 500, screen.top() + 40);
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame().frameGeometry().right() > screen.right(); }, kLimitMs))
      << "the window manager kept the main window on the screen";
  auto* doc = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(CopySample("monaco")));
  ASSERT_NE(doc, nullptr);
  testing::Settle();

  // A segment read with Rete > Leggi segmento, at a node of the map.
  auto* view = dynamic_cast<CKestrinView*>(doc->views().front());
  ASSERT_NE(view, nullptr);
  const GeoPoint node = doc->data().network().nodes().GetPosition(493);
  view->ScrollToPoint(node.lon, node.lat, 100, 100, true, false);
  testing::Settle();
  WindowPoint at;
  ASSERT_TRUE(view->viewport().GeoToWindow(node.lon, node.lat, &at));
  ASSERT_TRUE(frame().SendCommand(res::kCmdNetworkReadSegment));
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(at.x, at.y));
  CShowSegFrame* viewer = doc->data().netedit_topic().ViewerFor(view);
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->isVisible() && testing::WindowManager::Framed(viewer); }, kLimitMs));
  EXPECT_TRUE(screen.contains(viewer->frameGeometry()))
      << viewer->frameGeometry().x() << "," << viewer->frameGeometry().y() << " " << viewer->frameGeometry().width()
      << "x" << viewer->frameGeometry().height() << " on " << screen.width() << "x" << screen.height();
}

// Visualizza > English and back with the zoom window open: it is built
// again in the new language where it stands, not a title bar higher over
// the tool bar.
TEST_F(WindowPlacesX11Test, TheZoomWindowStaysWhereItStandsAtALanguageSwitch) {
  StartFramed();
  ASSERT_NE(app_->OpenDocumentFile(CopySample("monaco")), nullptr);
  testing::Settle();
  ASSERT_TRUE(frame().SendCommand(res::kCmdZoomDialog));
  CZoomDlg* zoom = CKestrinView::zoom_dialog();
  ASSERT_NE(zoom, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return zoom->isVisible() && testing::WindowManager::Framed(zoom); }, kLimitMs));
  QTest::qWait(500);
  const QPoint placed = testing::WindowManager::ClientOnScreen(zoom);
  for (const int language : {res::kCmdEnglish, res::kCmdItalian, res::kCmdEnglish}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(frame().SendCommand(language));
    ASSERT_TRUE(QTest::qWaitFor([&] { return zoom->isVisible() && testing::WindowManager::Framed(zoom); }, kLimitMs));
    QTest::qWait(500);
    const QPoint now = testing::WindowManager::ClientOnScreen(zoom);
    EXPECT_EQ(now, placed) << now.x() << "," << now.y() << " after " << placed.x() << "," << placed.y();
  }
  // Back in Italian for the tests after this one.
  ASSERT_TRUE(frame().SendCommand(res::kCmdItalian));
}

// The position window moved by the person and the program left and started
// again, several times: it opens where it was left each time, its inside
// and its title bar, not a title bar higher at each opening.
TEST_F(WindowPlacesX11Test, ThePositionWindowComesBackWhereItWasLeft) {
  WriteProfileString(ApplicationProfilePath(), "Records", "StateWindow", "5, 40, 40,1200,700");
  WriteProfileString(ApplicationProfilePath(), "Records", "DisplayFirstMessage", "0");
  const std::string ktr = CopySample("monaco");
  const QPoint left_at(812, 311);
  std::string stored_first;
  for (int cycle = 1; cycle <= 3; ++cycle) {
    SCOPED_TRACE(cycle);
    StartFramed();
    ASSERT_NE(app_->OpenDocumentFile(ktr), nullptr);
    testing::Settle();
    if (cycle == 1) {
      ASSERT_TRUE(frame().SendCommand(res::kCmdViewCursor));
    }
    CPositionDlg* position = CKestrinView::position_dialog();
    ASSERT_NE(position, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return position->isVisible() && testing::WindowManager::Framed(position); },
                                kLimitMs));
    if (cycle == 1) position->setGeometry(QRect(left_at, position->size()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return testing::WindowManager::ClientOnScreen(position) == left_at; }, kLimitMs))
        << testing::WindowManager::ClientOnScreen(position).x() << ","
        << testing::WindowManager::ClientOnScreen(position).y();
    EXPECT_TRUE(QTest::qWaitFor([&] { return position->geometry().topLeft() == left_at; }, kLimitMs));
    Leave();
    const std::string stored = ReadProfileString(ktr, "Records", "StateCursorDialog", "");
    EXPECT_EQ(stored.substr(0, 10), "1,812,311,");
    if (cycle == 1) stored_first = stored;
    EXPECT_EQ(stored, stored_first);
  }
}

// The zoom and position windows stored open off every screen: each opens
// with its frame, title bar included, wholly on the screen.
TEST_F(WindowPlacesX11Test, TheZoomAndPositionWindowsStoredOffTheScreenOpenWholeOnIt) {
  WriteProfileString(ApplicationProfilePath(), "Records", "StateWindow", "5, 40, 40,1200,700");
  WriteProfileString(ApplicationProfilePath(), "Records", "DisplayFirstMessage", "0");
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (const char* state : {"1,-2000,-2000,200, 60", "1,99999,99999,200, 60"}) {
    SCOPED_TRACE(state);
    const std::string ktr = CopySample("monaco");
    WriteProfileString(ktr, "Records", "StateZoomDialog", state);
    WriteProfileString(ktr, "Records", "StateCursorDialog", state);
    StartFramed();
    ASSERT_NE(app_->OpenDocumentFile(ktr), nullptr);
    for (QWidget* window : {static_cast<QWidget*>(CKestrinView::zoom_dialog()),
                            static_cast<QWidget*>(CKestrinView::position_dialog())}) {
      ASSERT_NE(window, nullptr);
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            return window->isVisible() && testing::WindowManager::Framed(window) &&
                   screen.contains(window->frameGeometry());
          },
          kLimitMs))
          << FromQString(window->windowTitle()) << " at " << window->frameGeometry().x() << ","
          << window->frameGeometry().y() << " " << window->frameGeometry().width() << "x"
          << window->frameGeometry().height();
    }
    Leave();
  }
}

// Dati segmento > Legenda: the legend opens over the segment editor, which
// stays in front of the main window, visible around the legend.
TEST_F(WindowPlacesX11Test, TheLegendOpensOverAVisibleSegmentEditor) {
  // No start-up notices: they would be the first modal dialogs.
  WriteProfileString(ApplicationProfilePath(), "Records", "DisplayFirstMessage", "0");
  WriteProfileString(ApplicationProfilePath(), "QUADRELLA", "DisplayMsg", "0");
  WriteProfileString(ApplicationProfilePath(), "Records", "StateWindow", "5, 40, 40,1300,740");
  StartFramed();
  auto* doc = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(CopySample("liechtenstein")));
  ASSERT_NE(doc, nullptr);
  testing::Settle();
  auto* view = dynamic_cast<CKestrinView*>(doc->views().front());
  ASSERT_NE(view, nullptr);
  const DBData& h = doc->data().network().header();
  view->ZoomToArea(GeoPoint{h.X1, h.Y1}, GeoPoint{h.X2, h.Y2});
  testing::Settle();
  hooks_.QueueAnswer(IDOK);  // "Modificare questo segmento?"

  // The window on top at a point of the editor the legend leaves free.
  bool legend_shown = false;
  QString on_top;
  testing::OnNextModal([&](Dialog* editor) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return testing::WindowManager::Framed(editor); }, kLimitMs));
    testing::OnNextModal([&, editor](Dialog* legend) {
      legend_shown = dynamic_cast<CLegendDlg*>(legend) != nullptr;
      // Once the window manager has the legend on top, the editor is there too.
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            return testing::WindowManager::Framed(legend) &&
                   QApplication::topLevelAt(legend->frameGeometry().center()) == legend;
          },
          kLimitMs));
      const QRect free = editor->frameGeometry().adjusted(8, 30, -8, -8);
      QPoint spot;
      for (const QPoint p : {free.topLeft(), free.topRight(), free.bottomLeft(), free.bottomRight()})
        if (!legend->frameGeometry().contains(p)) spot = p;
      EXPECT_FALSE(spot.isNull()) << "the legend covers the editor";
      // The window manager restacks in its own time: wait for the editor.
      QWidget* top = nullptr;
      const bool editor_on_top = QTest::qWaitFor(
          [&] {
            top = spot.isNull() ? nullptr : QApplication::topLevelAt(spot);
            return top == editor;
          },
          kLimitMs);
      on_top = top ? QString::fromLatin1(top->metaObject()->className()) + QLatin1Char(' ') + top->windowTitle()
                   : QStringLiteral("nothing");
      EXPECT_TRUE(editor_on_top) << FromQString(on_top) << " is on top of the editor";
      legend->EndDialog(IDOK);
    });
    qobject_cast<QAbstractButton*>(editor->Item(res::kCtlLegend))->click();
    editor->EndDialog(IDCANCEL);
  });
  testing::ClickWithTool(frame(), view, res::kCmdNetworkModifySegment,
                         testing::StraightSegmentMiddle(doc->data().network(), 1));
  EXPECT_TRUE(legend_shown);
}


// The start-up tips of a first run, shown at the main window's first paint
// while the window manager still maximises it: they open over the middle of
// the maximised window, not where its first, smaller place had its middle.
TEST_F(WindowPlacesX11Test, TheStartUpTipsOpenAtTheMiddleOfTheMaximisedWindow) {
  WriteProfileString(ApplicationProfilePath(), "Records", "StateWindow", "3,100, 80,900,500");
  StartFramed();
  Dialog* tips = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* d = dynamic_cast<Dialog*>(w); d && d->template_id() == 201 && d->isVisible()) tips = d;
        return tips != nullptr && testing::WindowManager::Framed(tips);
      },
      kLimitMs));
  // Within the frames' thickness of the middle.
  auto centred = [&] {
    return (tips->frameGeometry().center() - frame().frameGeometry().center()).manhattanLength() <= 40;
  };
  EXPECT_TRUE(QTest::qWaitFor(centred, kLimitMs))
      << "tips at " << tips->frameGeometry().x() << "," << tips->frameGeometry().y() << ", window "
      << frame().frameGeometry().width() << "x" << frame().frameGeometry().height();
}

}  // namespace
}  // namespace tebin
