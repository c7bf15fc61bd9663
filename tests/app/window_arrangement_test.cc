// Window arrangements a person can use: Finestra > Sovrapponi keeps every
// map window at a usable size with its title bar in the workspace, a stored
// window place or size that cannot be shown comes back usable and inside,
// Nuova finestra opens as the window it was asked from, and the Finestra menu
// lists the open map windows.
#include <cstdio>

#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>

#include "app/child_frame.h"
#include "app/frame_lateral_topic.h"
#include "app/kestrin_doc.h"
#include "tebin/core/ini_file.h"
#include "tebin/res/command_ids.h"
#include "tebin/ui/frame.h"
#include "tebin/ui/window_fit.h"
#include "tests/app/app_fixture.h"
#include "tests/app/settle.h"
#include "tests/app/status_bar_hooks.h"

namespace tebin {
namespace {

using testing::AppFixture;
using testing::Settle;

class WindowArrangementTest : public AppFixture {
 protected:
  CKestrinDoc* Open(const std::string& ktr) {
    if (!app_) {
      StartApp();
      app_->main_window()->resize(1200, 900);
      Settle();
    }
    auto* doc = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(ktr));
    Settle();
    return doc;
  }
  CMainFrame& frame() { return *app_->main_window(); }
  QRect Workspace() { return QRect(QPoint(0, 0), frame().mdi_area()->viewport()->size()); }
  // Monaco and Liechtenstein with a further window each, the first `icons`
  // made icons as a person does, with the minimise box of the window in
  // front; `past_the_workspace`: cascaded first and the lateral bar shown
  // beside them, so that they reach past the workspace and its scroll bars
  // show.
  std::vector<ChildFrame*> FourWindows(int icons, bool past_the_workspace) {
    EXPECT_NE(Open(CopySample("monaco")), nullptr);
    EXPECT_NE(Open(CopySample("liechtenstein")), nullptr);
    EXPECT_TRUE(frame().SendCommand(ID_WINDOW_NEW));
    Settle();
    EXPECT_TRUE(frame().SendCommand(ID_WINDOW_NEW));
    Settle();
    const std::vector<ChildFrame*> children = frame().Children();
    EXPECT_EQ(children.size(), 4u);
    if (past_the_workspace) {
      EXPECT_TRUE(frame().SendCommand(ID_WINDOW_CASCADE));
      frame().lateral().Show();
      Settle();
      EXPECT_TRUE(frame().mdi_area()->horizontalScrollBar()->isVisible());
    }
    for (int i = 0; i < icons && static_cast<size_t>(i) < children.size(); ++i) {
      children[static_cast<size_t>(i)]->ActivateFrame();
      Settle();
      children[static_cast<size_t>(i)]->showMinimized();
      Settle();
    }
    return children;
  }
  // The row of icons: each still an icon, wholly in the workspace, the row
  // along its bottom.
  QRect ExpectIconsInARowAtTheBottom(const std::vector<ChildFrame*>& children, int icons) {
    const QRect area = Workspace();
    QRect band;
    for (int i = 0; i < icons; ++i) {
      ChildFrame* icon = children[static_cast<size_t>(i)];
      EXPECT_TRUE(icon->isMinimized()) << "icon " << i << " restored";
      EXPECT_TRUE(area.contains(icon->geometry())) << "icon " << i;
      band |= icon->geometry();
    }
    EXPECT_EQ(band.bottom(), area.bottom()) << "the icons lie along the bottom";
    return band;
  }
  void CloseAll() {
    for (ChildFrame* child : frame().Children()) child->close();
    frame().lateral().Hide();
    Settle();
  }
  // Usable: at least half the workspace each way, wholly inside it.
  void ExpectUsable(QWidget* child, const std::string& what) {
    const QRect r = child->geometry();
    const QRect area = Workspace();
    EXPECT_GE(r.width(), area.width() / 2) << what;
    EXPECT_GE(r.height(), area.height() / 2) << what;
    EXPECT_TRUE(area.contains(r)) << what << ": " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                                  << " in " << area.width() << "x" << area.height();
  }
};

TEST_F(WindowArrangementTest, CascadeKeepsThreeWindowsUsableAndTheirTitleBarsApart) {
  ASSERT_NE(Open(CopySample("monaco")), nullptr);
  ASSERT_NE(Open(CopySample("liechtenstein")), nullptr);
  ASSERT_TRUE(frame().SendCommand(ID_WINDOW_NEW));
  Settle();
  ASSERT_EQ(frame().Children().size(), 3u);
  ASSERT_TRUE(frame().SendCommand(ID_WINDOW_CASCADE));
  Settle();
  std::vector<QPoint> corners;
  for (ChildFrame* child : frame().Children()) {
    EXPECT_FALSE(child->isMaximized());
    ExpectUsable(child, child->windowTitle().toStdString());
    corners.push_back(child->geometry().topLeft());
  }
  // Each title bar shows below and right of the one before.
  for (size_t i = 1; i < corners.size(); ++i) {
    EXPECT_GT(corners[i].x(), corners[i - 1].x());
    EXPECT_GT(corners[i].y(), corners[i - 1].y());
  }
  // Closed and opened again, a cascaded set comes back as it was left.
  CKestrinDoc* monaco = dynamic_cast<CKestrinDoc*>(frame().Children().front()->document());
  const std::string ktr = monaco->map_set_path();
  const QRect left = frame().Children().front()->geometry();
  frame().Children().front()->close();
  Settle();
  ASSERT_NE(Open(ktr), nullptr);
  ChildFrame* again = frame().ActiveChild();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->geometry(), left);
}

// Icons among four map windows: one; and two, the windows reaching past the
// workspace.
constexpr struct IconCase {
  int icons;
  bool past_the_workspace;
} kIconCases[] = {{1, false}, {2, true}};

// Finestra > Affianca with map windows that are icons tiles only the others,
// in the workspace above the row of icons: every icon stays in view, none
// over a tile, and the tiles fill what is left without covering each other,
// also where the windows reached past the workspace and its scroll bars
// showed.
TEST_F(WindowArrangementTest, TileLeavesTheIconsInView) {
  for (const IconCase& c : kIconCases) {
    SCOPED_TRACE(std::to_string(c.icons) + (c.past_the_workspace ? " icons, windows reaching past" : " icon"));
    const std::vector<ChildFrame*> children = FourWindows(c.icons, c.past_the_workspace);
    ASSERT_EQ(children.size(), 4u);
    ASSERT_TRUE(frame().SendCommand(ID_WINDOW_TILE_HORZ));
    Settle();

    const QRect area = Workspace();
    QRect band;  // the row of icons
    std::vector<QRect> tiles;
    for (ChildFrame* child : children) {
      const QRect r = child->geometry();
      EXPECT_TRUE(area.contains(r)) << child->windowTitle().toStdString();
      if (child->isMinimized()) {
        band |= r;
        continue;
      }
      EXPECT_FALSE(child->isMaximized());
      tiles.push_back(r);
    }
    ASSERT_EQ(tiles.size(), children.size() - static_cast<size_t>(c.icons));
    EXPECT_EQ(band.bottom(), area.bottom()) << "the icons lie along the bottom";
    int covered = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
      EXPECT_FALSE(tiles[i].intersects(band)) << "tile " << i << " over the icons";
      for (size_t j = i + 1; j < tiles.size(); ++j) EXPECT_FALSE(tiles[i].intersects(tiles[j])) << i << ", " << j;
      covered += tiles[i].width() * tiles[i].height();
    }
    EXPECT_EQ(covered, area.width() * band.top()) << "the tiles fill the workspace above the icons";
    CloseAll();
  }
}

// Finestra > Sovrapponi with map windows that are icons cascades only the
// others, above the row of icons: the icons stay icons and in view (they
// came back as windows cascaded with the rest, and the row emptied), and
// the window in front stays in front, with its title bar the lowest.
TEST_F(WindowArrangementTest, CascadeLeavesTheIconsInView) {
  for (const IconCase& c : kIconCases) {
    SCOPED_TRACE(std::to_string(c.icons) + (c.past_the_workspace ? " icons, windows reaching past" : " icon"));
    const std::vector<ChildFrame*> children = FourWindows(c.icons, c.past_the_workspace);
    ASSERT_EQ(children.size(), 4u);
    ChildFrame* front = children.back();
    front->ActivateFrame();
    Settle();
    ASSERT_TRUE(frame().SendCommand(ID_WINDOW_CASCADE));
    Settle();

    const QRect band = ExpectIconsInARowAtTheBottom(children, c.icons);
    const QRect above(Workspace().topLeft(), QPoint(Workspace().right(), band.top() - 1));
    QPoint corner(-1, -1);
    for (size_t i = static_cast<size_t>(c.icons); i < children.size(); ++i) {
      const QRect r = children[i]->geometry();
      EXPECT_FALSE(children[i]->isMinimized() || children[i]->isMaximized()) << i;
      EXPECT_TRUE(above.contains(r)) << i << ": " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
      EXPECT_GE(r.width(), above.width() / 2) << i;
      EXPECT_GE(r.height(), above.height() / 2) << i;
      // Each title bar below and right of the one before, the front one's
      // last.
      EXPECT_GT(r.x(), corner.x()) << i;
      EXPECT_GT(r.y(), corner.y()) << i;
      corner = r.topLeft();
    }
    EXPECT_EQ(frame().ActiveChild(), front);
    EXPECT_FALSE(frame().mdi_area()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(frame().mdi_area()->horizontalScrollBar()->isVisible());
    CloseAll();
  }
}

// Windows that reach past the workspace (cascaded, then the lateral bar
// shown beside them) are reached with the workspace's scroll bars, their
// close and maximise boxes included.
TEST_F(WindowArrangementTest, TheWorkspaceScrollsToWindowsThatReachPastIt) {
  ASSERT_NE(Open(CopySample("monaco")), nullptr);
  ASSERT_NE(Open(CopySample("liechtenstein")), nullptr);
  ASSERT_TRUE(frame().SendCommand(ID_WINDOW_NEW));
  Settle();
  ASSERT_TRUE(frame().SendCommand(ID_WINDOW_CASCADE));
  Settle();
  frame().lateral().Show();
  Settle();
  ChildFrame* front = frame().ActiveChild();
  ASSERT_NE(front, nullptr);
  ASSERT_GT(front->geometry().right(), Workspace().right()) << "the window reaches past the workspace";
  QScrollBar* across = frame().mdi_area()->horizontalScrollBar();
  ASSERT_TRUE(across->isVisible());
  across->setValue(across->maximum());
  Settle();
  EXPECT_TRUE(Workspace().contains(front->geometry().topRight())) << front->geometry().right();
  across->setValue(across->minimum());
  Settle();
  for (ChildFrame* child : frame().Children())
    EXPECT_TRUE(Workspace().contains(child->geometry().topLeft())) << child->windowTitle().toStdString();
}

TEST_F(WindowArrangementTest, AStoredWindowThatCannotBeShownComesBackUsableAndInside) {
  const struct {
    const char* name;
    const char* state;
  } cases[] = {
      {"a title-bar stub", "5, 10, 10,130, 38"},
      {"off the right and bottom", "5,3000,2500,3600,2900"},
      {"off the left and top", "5,-900,-700,-100,-200"},
      {"larger than the workspace", "5,-50,-50,5000,4000"},
      {"letters", "5,ab,cd,ef,gh"},
      {"edges past 32 bits", "5,99999999999,10,1100,700"},
      {"edges whose size overflows", "5,-2147483647,-2147483647,2147483647,2147483647"},
      {"right of left's left", "5,900,700,100,50"},
  };
  for (const auto& c : cases) {
    const std::string ktr = CopySample("monaco");
    WriteProfileString(ktr, "Records", "StateWindow", c.state);
    CKestrinDoc* doc = Open(ktr);
    ASSERT_NE(doc, nullptr) << c.name;
    ChildFrame* child = frame().ActiveChild();
    ASSERT_NE(child, nullptr);
    ExpectUsable(child, c.name);
    child->close();
    Settle();
  }
}

// A window left at normal size comes back at that size and place (as much
// of it as the workspace holds), whatever the number of digits of its edges,
// and is stored again as it came back.
TEST_F(WindowArrangementTest, AMapWindowStoredAtNormalSizeComesBackWhereItWas) {
  const struct {
    const char* state;
    QRect stored;
  } cases[] = {
      {"5, 10, 10,1100,700", QRect(10, 10, 1090, 690)},
      {"5,700, 50,1150,450", QRect(700, 50, 450, 400)},
      // Shown normally: at the rectangle that comes with it.
      {"1, 10, 10,1100,700", QRect(10, 10, 1090, 690)},
  };
  for (const auto& c : cases) {
    const std::string ktr = CopySample("monaco");
    WriteProfileString(ktr, "Records", "StateWindow", c.state);
    ASSERT_NE(Open(ktr), nullptr) << c.state;
    ChildFrame* child = frame().ActiveChild();
    ASSERT_NE(child, nullptr);
    const QRect where = FitUsable(c.stored, Workspace());
    EXPECT_FALSE(child->isMaximized()) << c.state;
    EXPECT_FALSE(child->isMinimized()) << c.state;
    EXPECT_EQ(child->geometry(), where) << c.state;
    child->close();
    Settle();
    char again[64];
    std::snprintf(again, sizeof again, "5,%3d,%3d,%3d,%3d", where.left(), where.top(), where.right() + 1,
                  where.bottom() + 1);
    EXPECT_EQ(ReadProfileString(ktr, "Records", "StateWindow", ""), again) << c.state;
  }
}

// Opening a set leaves every other window as it was: a maximised one stays
// maximised behind the new one, a normal one where it was; and a window
// that was maximised from the start comes back usable when restored, at
// its stored place where it has one.
TEST_F(WindowArrangementTest, OpeningASetLeavesTheOtherWindowsAsTheyAre) {
  const std::string monaco = CopySample("monaco");
  const std::string third = sets_.path() + "third/monaco.ktr";
  testing::CopyTree(sets_.path() + "monaco", sets_.path() + "third");
  WriteProfileString(monaco, "Records", "StateWindow", "5, 10, 10,500,400");
  WriteProfileString(third, "Records", "StateWindow", "5, 40, 40,600,500");
  ASSERT_NE(Open(monaco), nullptr);
  ChildFrame* normal = frame().ActiveChild();
  ASSERT_NE(Open(CopySample("liechtenstein")), nullptr);
  ChildFrame* maximised = frame().ActiveChild();
  ASSERT_TRUE(maximised->isMaximized());
  const QRect normal_was = normal->geometry();
  const QRect maximised_was = maximised->geometry();

  ASSERT_NE(Open(third), nullptr);
  EXPECT_EQ(frame().ActiveChild()->geometry(), QRect(40, 40, 560, 460));
  EXPECT_TRUE(maximised->isMaximized());
  EXPECT_EQ(maximised->geometry(), maximised_was);
  EXPECT_FALSE(normal->isMaximized() || normal->isMinimized());
  EXPECT_EQ(normal->geometry(), normal_was);

  maximised->showNormal();
  Settle();
  ExpectUsable(maximised, "the set that opened maximised, restored");

  // A set stored filling the workspace, opened while a window fills it,
  // comes back to its stored place when restored.
  const std::string fourth = sets_.path() + "fourth/monaco.ktr";
  testing::CopyTree(sets_.path() + "monaco", sets_.path() + "fourth");
  WriteProfileString(fourth, "Records", "StateWindow", "3, 60, 60,660,520");
  maximised->showMaximized();
  Settle();
  ASSERT_NE(Open(fourth), nullptr);
  ChildFrame* opened = frame().ActiveChild();
  ASSERT_TRUE(opened->isMaximized());
  opened->showNormal();
  Settle();
  EXPECT_EQ(opened->geometry(), QRect(60, 60, 600, 460));
}

// The main title names the window in front, and the menu bar carries window
// buttons only while that window fills the workspace: with Liechtenstein
// maximised, Monaco at normal size and a third set opened and then restored
// with the menu bar's button, the title still read "[liechtenstein.ktr]"
// while Finestra ticked another window.
TEST_F(WindowArrangementTest, TheTitleNamesTheWindowInFront) {
  const std::string monaco = CopySample("monaco");
  const std::string third = sets_.path() + "third/monaco.ktr";
  testing::CopyTree(sets_.path() + "monaco", sets_.path() + "third");
  WriteProfileString(monaco, "Records", "StateWindow", "5, 10, 10,500,400");
  ASSERT_NE(Open(CopySample("liechtenstein")), nullptr);
  ChildFrame* vaduz = frame().ActiveChild();
  ASSERT_NE(Open(monaco), nullptr);
  ChildFrame* normal = frame().ActiveChild();
  ASSERT_NE(Open(third), nullptr);
  ChildFrame* restored = frame().ActiveChild();
  ASSERT_TRUE(vaduz->isMaximized());
  ASSERT_FALSE(normal->isMaximized());
  ASSERT_TRUE(restored->isMaximized());
  const auto expect_title_of = [this](ChildFrame* front, const char* when) {
    ASSERT_EQ(frame().ActiveChild(), front) << when;
    const QString title = frame().windowTitle();
    for (ChildFrame* child : frame().Children())
      EXPECT_EQ(title.contains(child->windowTitle()), child == front)
          << when << ": \"" << title.toStdString() << "\" and " << child->windowTitle().toStdString();
    for (const QString& entry : testing::WindowList(frame())) {
      if (entry.endsWith(QStringLiteral(" *"))) { EXPECT_TRUE(entry.contains(front->windowTitle())) << when; }
    }
    QWidget* buttons = frame().menuBar()->cornerWidget(Qt::TopRightCorner);
    EXPECT_EQ(buttons != nullptr && buttons->isVisibleTo(&frame()), front->isMaximized()) << when;
  };
  expect_title_of(restored, "the third set opened");
  restored->showNormal();  // the menu bar's restore button
  Settle();
  expect_title_of(restored, "the third set restored");
  normal->ActivateFrame();
  Settle();
  expect_title_of(normal, "Monaco in front");
  vaduz->ActivateFrame();
  Settle();
  expect_title_of(vaduz, "Liechtenstein in front");
}

// A map window that is an icon, chosen from the Finestra list or reached
// with the next-window key, comes back as it was before it became one (at
// normal size or filling the workspace) and shows its map in front, even
// when the icon is the window in front already.
TEST_F(WindowArrangementTest, ChoosingAnIconBringsItsWindowBack) {
  const struct {
    const char* way;
    void (*choose)(CMainFrame&);
  } ways[] = {
      {"the Finestra list", [](CMainFrame& f) { ASSERT_TRUE(testing::ChooseFromWindowList(f, 0)); }},
      {"the next-window key", [](CMainFrame& f) { ASSERT_TRUE(f.SendCommand(ID_WINDOW_NEXT)); }},
  };
  for (const auto& w : ways) {
    for (const bool was_maximised : {true, false}) {
      SCOPED_TRACE(std::string(w.way) + (was_maximised ? ", maximised" : ", at normal size"));
      const std::string monaco = CopySample("monaco");
      if (!was_maximised) WriteProfileString(monaco, "Records", "StateWindow", "5, 10, 10,600,500");
      ASSERT_NE(Open(monaco), nullptr);
      ChildFrame* icon = frame().ActiveChild();
      ASSERT_EQ(icon->isMaximized(), was_maximised);
      const QRect normal = icon->geometry();
      icon->showMinimized();
      Settle();
      // The other set at normal size: a window filling the workspace would
      // make any window activated after it fill it too.
      const std::string vaduz = CopySample("liechtenstein");
      WriteProfileString(vaduz, "Records", "StateWindow", "5, 40, 40,700,600");
      ASSERT_NE(Open(vaduz), nullptr);
      ChildFrame* other = frame().ActiveChild();
      ASSERT_FALSE(other->isMaximized());
      ASSERT_NE(other, icon);
      ASSERT_TRUE(icon->isMinimized());

      w.choose(frame());
      Settle();
      EXPECT_EQ(frame().ActiveChild(), icon);
      EXPECT_FALSE(icon->isMinimized());
      EXPECT_EQ(icon->isMaximized(), was_maximised);
      if (!was_maximised) { EXPECT_EQ(icon->geometry(), normal); }
      EXPECT_TRUE(icon->view()->isVisible());
      EXPECT_GT(icon->view()->height(), Workspace().height() / 3);

      icon->showMinimized();
      Settle();
      w.choose(frame());
      Settle();
      EXPECT_FALSE(icon->isMinimized() && frame().ActiveChild() == icon) << "the icon in front";
      for (ChildFrame* child : frame().Children()) child->close();
      Settle();
    }
  }
}

// A set closed as an icon opens as one, and its window, restored, is as
// usable as a newly opened set's: never the icon's title bar alone, and the
// size of the workspace as it is then, the bars the set shows beside it
// taken away; and it keeps that size once its map is drawn, whose long
// message takes a second line in a narrow status bar, with no scroll bar
// appearing because of it.
TEST_F(WindowArrangementTest, ASetClosedAsAnIconRestoresUsable) {
  const std::string ktr = CopySample("monaco");
  ASSERT_NE(Open(ktr), nullptr);
  testing::StatusBarHooks status(frame().status_bar());
  frame().ActiveChild()->showMinimized();
  Settle();
  frame().ActiveChild()->close();
  Settle();
  int state = 0;
  ASSERT_EQ(std::sscanf(ReadProfileString(ktr, "Records", "StateWindow", "").c_str(), "%d,", &state), 1);
  ASSERT_EQ(state, 2) << "the icon's state is kept";

  const struct {
    const char* stored;
    bool bars;          // the lateral and fleet bars shown with it
    QSize main_window;  // the main window's size made while it is an icon, if any
  } cases[] = {
      {"", false, {}},
      {"2,  0,869,196,893", false, {}},
      {"2,  0,869,196,893", true, {}},
      {"2,  0,869,196,893", false, {640, 480}},
      {"2,  0,869,196,893", true, {700, 450}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + (c.bars ? ", with the bars" : "") +
                 (c.main_window.isValid() ? ", the main window made smaller" : ""));
    if (*c.stored) WriteProfileString(ktr, "Records", "StateWindow", c.stored);
    WriteProfileString(ktr, "Records", "LateralBar", c.bars ? "1" : "0");
    WriteProfileString(ktr, "Fleet", "FleetBar", c.bars ? "1,1" : "0,1");
    ASSERT_NE(Open(ktr), nullptr);
    ChildFrame* child = frame().ActiveChild();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isMinimized());
    if (c.main_window.isValid()) {
      frame().resize(c.main_window);
      Settle();
    }
    child->showNormal();  // the icon's restore button
    Settle();
    child->view()->UpdateWindow();
    Settle();
    ExpectUsable(child, "restored");
    EXPECT_EQ(child->geometry(), Workspace());
    EXPECT_TRUE(child->view()->isVisible());
    EXPECT_FALSE(frame().mdi_area()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(frame().mdi_area()->horizontalScrollBar()->isVisible());
    child->close();
    Settle();
  }
}

// Finestra > Nuova finestra opens the set's further window as the window it
// was asked from: filling the workspace when that one does (and usable when
// restored), else at normal size over it, the other windows left where they
// were.
TEST_F(WindowArrangementTest, ANewWindowOfASetOpensAsTheWindowItCameFrom) {
  for (const bool tiled : {true, false}) {
    SCOPED_TRACE(tiled ? "tiled" : "maximised");
    ASSERT_NE(Open(CopySample("monaco")), nullptr);
    ASSERT_NE(Open(CopySample("liechtenstein")), nullptr);
    ChildFrame* from = frame().ActiveChild();
    if (tiled) { ASSERT_TRUE(frame().SendCommand(ID_WINDOW_TILE_HORZ)); }
    from->ActivateFrame();  // a click on its title bar
    Settle();
    ASSERT_EQ(from->isMaximized(), !tiled);
    std::vector<QRect> were;
    for (ChildFrame* child : frame().Children()) were.push_back(child->geometry());

    ASSERT_TRUE(frame().SendCommand(ID_WINDOW_NEW));
    Settle();
    ASSERT_EQ(frame().Children().size(), 3u);
    ChildFrame* opened = frame().ActiveChild();
    ASSERT_NE(opened, from);
    EXPECT_EQ(opened->document(), from->document());
    EXPECT_EQ(opened->isMaximized(), !tiled);
    if (tiled) {
      ExpectUsable(opened, "the new window");
      // Its title bar below and right of the one it came from, its size at
      // most that one's.
      EXPECT_GT(opened->geometry().top(), were[1].top());
      EXPECT_GT(opened->geometry().left(), were[1].left());
      EXPECT_LE(opened->geometry().width(), were[1].width());
      EXPECT_LE(opened->geometry().height(), were[1].height());
      for (size_t i = 0; i < were.size(); ++i) {
        ChildFrame* other = frame().Children()[i];
        EXPECT_FALSE(other->isMaximized()) << i;
        EXPECT_EQ(other->geometry(), were[i]) << i;
      }
    } else {
      // Restored, it is as usable as a newly opened set's window, never its
      // title bar alone.
      opened->showNormal();
      Settle();
      ExpectUsable(opened, "the new window, restored");
    }
    for (ChildFrame* child : frame().Children()) child->close();
    Settle();
  }
}

TEST_F(WindowArrangementTest, TheMainWindowStoredOffTheScreenComesBackOnIt) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (const char* state : {"5, -1,-20,1023,748", "5,-3000,-3000,-2000,-2200", "5,40000,30000,41000,31000",
                            "5,-2147483647,-2147483647,2147483647,2147483647", "5,ab,cd,ef,gh"}) {
    WriteProfileString(ApplicationProfilePath(), "Records", "StateWindow", state);
    StartApp();
    // The frame's own corner, title bar included, lies on the screen.
    EXPECT_TRUE(screen.contains(frame().frameGeometry().topLeft())) << state;
    app_.reset();
    Settle();
  }
}

TEST_F(WindowArrangementTest, TheWindowMenuListsEveryOpenMapWindow) {
  ASSERT_NE(Open(CopySample("monaco")), nullptr);
  EXPECT_EQ(testing::WindowList(frame()), QStringList{"&1 monaco.ktr *"});
  ASSERT_NE(Open(CopySample("liechtenstein")), nullptr);
  EXPECT_EQ(testing::WindowList(frame()), (QStringList{"&1 monaco.ktr", "&2 liechtenstein.ktr *"}));
  // The menus of another language list them as well.
  ASSERT_TRUE(frame().SendCommand(res::kCmdEnglish));
  Settle();
  EXPECT_EQ(testing::WindowList(frame()), (QStringList{"&1 monaco.ktr", "&2 liechtenstein.ktr *"}));
}

}  // namespace
}  // namespace tebin
