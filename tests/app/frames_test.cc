// The main window as a person uses it, on the sample sets: the lateral bar's
// overview and scales, the tool-bar set of the active view, windows of one
// set and of two, the window list and its keys, and opens that fail.
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "app/child_frame.h"
#include "app/current_objects.h"
#include "app/doc_fleet_topic.h"
#include "app/doc_data.h"
#include "app/doc_gis_topic.h"
#include "app/frame_lateral_topic.h"
#include "app/kestrin_doc.h"
#include "app/ktr_bars.h"
#include "app/lateral_bar.h"
#include "app/lateral_overview.h"
#include "app/window_titles.h"
#include "catalog/engine/catalog_set.h"
#include "foundation/geo/angle_text.h"
#include "tebin/core/ini_file.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/window_fit.h"
#include "tests/app/app_fixture.h"
#include "tests/support/unreplaceable_file.h"
#include "tests/app/settle.h"
#include "tebin/res/command_ids.h"
#include "view/places/small_dialogs.h"
#include "view/ui/field_glass_dlg.h"
#include "view/ui/kestrin_view.h"
#include "view/ui/zoom_dialog.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

using testing::AppFixture;
using testing::WriteFile;

class FramesTest : public AppFixture {
 protected:
  CKestrinDoc* Open(const std::string& ktr) { return OpenSettled(ktr); }
  CMainFrame& frame() { return *app_->main_window(); }
  static void Settle() { testing::Settle(); }
  static CChildFrame* FrameOf(CKestrinDoc* doc, size_t view = 0) {
    return view < doc->views().size() ? dynamic_cast<CChildFrame*>(doc->views()[view]->parent_frame()) : nullptr;
  }
  static CKestrinView* ViewOf(CKestrinDoc* doc) { return dynamic_cast<CKestrinView*>(doc->views().front()); }
  static std::string Title(QWidget* w) { return w->windowTitle().toStdString(); }
  // The catalogs tree of a child frame, docked in it.
  static QDockWidget* TreeOf(CChildFrame* child) {
    for (QDockWidget* dock : child->dock_host()->findChildren<QDockWidget*>())
      if (dock->objectName() == QStringLiteral("dialogbar%1").arg(res::kCmdCatalogBar2)) return dock;
    return nullptr;
  }
  QStringList WindowList() { return testing::WindowList(frame()); }
};

// ---- the lateral bar ----------------------------------------------------------

TEST_F(FramesTest, TheOverviewShowsEachWholeSetAndTheScaleBoxItsScales) {
  for (const char* name : {"monaco", "liechtenstein"}) {
    SCOPED_TRACE(name);
    const std::string ktr = CopySample(name);
    CKestrinDoc* doc = Open(ktr);
    ASSERT_NE(doc, nullptr);
    frame().lateral().Show();
    CLateralBar* bar = frame().lateral().bar();
    ASSERT_NE(bar, nullptr);
    const Viewport& viewport = ViewOf(doc)->viewport();
    const double w = viewport.set_width(), h = viewport.set_height();
    const double scale = w > h ? w * 10000 / 93 : h * 10000 / 94;
    ASSERT_TRUE(bar->overview_valid());
    EXPECT_DOUBLE_EQ(bar->overview_scale(), scale);
    EXPECT_EQ(bar->overview().size(), QSize(93, 94));
    EXPECT_EQ(bar->overview_size(), QSize(static_cast<int>(w * 10000 / scale), static_cast<int>(h * 10000 / scale)));
    EXPECT_EQ(bar->origin_x(), viewport.origin_x());
    EXPECT_EQ(bar->origin_y(), viewport.origin_y());
    // The set's maps are drawn over most of the part it covers.
    int drawn = 0;
    const QSize part = bar->overview_size();
    for (int y = 0; y < part.height(); ++y)
      for (int x = 0; x < part.width(); ++x) drawn += bar->overview().pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(drawn, part.width() * part.height() / 2);

    auto* box = bar->ItemAs<QComboBox>(CLateralBar::kScaleBox);
    ASSERT_NE(box, nullptr);
    IniFile ini(ktr);
    ASSERT_TRUE(ini.Load());
    QStringList scales;
    for (int i = 1; !ini.GetString("SCALES", "scale" + std::to_string(i)).empty(); ++i)
      scales << QString::fromStdString(ini.GetString("SCALES", "scale" + std::to_string(i)));
    ASSERT_FALSE(scales.empty());
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    EXPECT_EQ(items, scales);
    app_.reset();
  }
}

// Showing the lateral bar keeps the main window's size, and a window lower
// than the bar cuts the bar instead of taking its height as the least the
// window can have.
TEST_F(FramesTest, TheLateralBarKeepsTheMainWindowsSize) {
  ASSERT_NE(Open(CopySample("monaco")), nullptr);
  frame().resize(800, 500);
  Settle();
  ASSERT_EQ(frame().height(), 500);
  ASSERT_TRUE(frame().SendCommand(res::kCmdLateralBar));
  Settle();
  ASSERT_TRUE(frame().lateral().shown());
  EXPECT_EQ(frame().width(), 800);
  EXPECT_EQ(frame().height(), 500);
  QDockWidget* dock = frame().lateral().bar()->dock();
  EXPECT_TRUE(dock->isVisible());
  EXPECT_LT(dock->height(), frame().lateral().bar()->height()) << "the bar is cut";
  EXPECT_EQ(dock->width(), frame().lateral().bar()->width()) << "the bar is as wide as ever";
  frame().resize(800, 420);
  Settle();
  EXPECT_EQ(frame().height(), 420);
}

TEST_F(FramesTest, ActivatingAViewShowsItsSetsToolBarScalesAndOverview) {
  CKestrinDoc* monaco = Open(CopySample("monaco"));
  ASSERT_NE(monaco, nullptr);
  ASSERT_TRUE(frame().SendCommand(res::kCmdNextSet));  // Monaco's view remembers set 2
  EXPECT_EQ(frame().active_set(), kSetTourism);
  CKestrinDoc* vaduz = Open(CopySample("liechtenstein"));
  ASSERT_NE(vaduz, nullptr);
  EXPECT_EQ(frame().active_set(), kSetNormal);  // the set's own PreviusToolbar
  frame().lateral().Show();
  CLateralBar* bar = frame().lateral().bar();
  ASSERT_NE(bar, nullptr);
  const double vaduz_scale = bar->overview_scale();
  auto* box = bar->ItemAs<QComboBox>(CLateralBar::kScaleBox);

  FrameOf(monaco)->ActivateFrame();
  Settle();
  EXPECT_EQ(frame().active_set(), kSetTourism);
  EXPECT_NE(bar->overview_scale(), vaduz_scale);
  EXPECT_EQ(box->itemText(0).toStdString(), ReadProfileString(monaco->map_set_path(), "SCALES", "scale1", ""));
  FrameOf(vaduz)->ActivateFrame();
  Settle();
  EXPECT_EQ(frame().active_set(), kSetNormal);
  EXPECT_DOUBLE_EQ(bar->overview_scale(), vaduz_scale);
  EXPECT_EQ(box->itemText(0).toStdString(), ReadProfileString(vaduz->map_set_path(), "SCALES", "scale1", ""));
}

// Started on Monaco with "Carica l'ultima cartina automaticamente" and
// Liechtenstein the last set used, each set opening with the lateral bar:
// the scale box shows the scale of Monaco, in front, not Liechtenstein's.
TEST_F(FramesTest, TheScaleBoxShowsTheScaleOfTheViewInFrontOnceTheSetsHaveOpened) {
  const std::string profile = ApplicationProfilePath();
  const std::string vaduz = CopySample("liechtenstein");
  const std::string monaco = CopySample("monaco");
  ASSERT_EQ(ReadProfileString(vaduz, "Records", "PreviusZoom", ""), "50.000");
  ASSERT_EQ(ReadProfileString(monaco, "Records", "PreviusZoom", ""), "10.000");
  for (const std::string& ktr : {vaduz, monaco}) WriteProfileString(ktr, "Records", "LateralBar", "1");
  WriteProfileString(profile, "Recent File List", "File1", vaduz);
  WriteProfileString(profile, "CONFIG_FLAG", "LoadLastMaps", "1");
  WriteProfileString(profile, "QUADRELLA", "DisplayMsg", "0");
  StartApp();
  // As the command line's set opens: once the loop runs.
  QMetaObject::invokeMethod(
      &frame(), [this, monaco] { app_->OpenDocumentFile(monaco); }, Qt::QueuedConnection);
  ASSERT_TRUE(testing::WaitFor([&] { return app_->doc_templates().front()->documents().size() == 2; }));
  Settle();
  ChildFrame* front = frame().ActiveChild();
  ASSERT_NE(front, nullptr);
  ASSERT_EQ(front->document()->path_name(), monaco);
  auto* view = dynamic_cast<CKestrinView*>(front->view());
  ASSERT_EQ(view->zoom(), 10000.0);
  CLateralBar* bar = frame().lateral().bar();
  ASSERT_NE(bar, nullptr);
  auto* box = bar->ItemAs<QComboBox>(CLateralBar::kScaleBox);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->currentText().toStdString(), "10.000");
}

// While a set opens the program lets the window system's events through (its
// status and Escape polls); the main window's activation, once the menu that
// opened the set has closed, reaches every map window already there.
class ActivationWhileOpening : public testing::RecordingHooks {
 public:
  explicit ActivationWhileOpening(CMainFrame& frame) : pending_(frame.Children()) {}
  void SetStatusText(const std::string& text) override {
    for (ChildFrame* child : std::exchange(pending_, {})) {
      QEvent activate(QEvent::WindowActivate);
      QApplication::sendEvent(child, &activate);
    }
    RecordingHooks::SetStatusText(text);
  }

 private:
  std::vector<ChildFrame*> pending_;
};

// A set closed showing the routes set opens from the recent-file list with
// that set, alone or beside another set, and keeps it when it closes again;
// the window in front before keeps its own.
TEST_F(FramesTest, ASetOpensWithTheToolBarSetItWasClosedWith) {
  for (const bool beside : {false, true}) {
    SCOPED_TRACE(beside ? "beside Liechtenstein" : "alone");
    StartApp();
    CKestrinDoc* vaduz = beside ? Open(CopySample("liechtenstein")) : nullptr;
    if (beside) { ASSERT_NE(vaduz, nullptr); }
    const std::string ktr = CopySample("monaco");
    ASSERT_TRUE(WriteProfileString(ktr, "Records", "PreviusToolbar", "5"));
    app_->AddToRecentFileList(ktr);
    {
      ActivationWhileOpening window_system(frame());
      ASSERT_TRUE(frame().SendCommand(ID_FILE_MRU_FILE1));
      Settle();
    }
    ASSERT_NE(frame().ActiveChild(), nullptr);
    auto* monaco = dynamic_cast<CKestrinDoc*>(frame().ActiveChild()->document());
    ASSERT_NE(monaco, nullptr);
    ASSERT_EQ(monaco->map_set_path(), ktr);
    EXPECT_EQ(frame().active_set(), kSetRoutes);
    EXPECT_EQ(FrameOf(monaco)->toolbar_set(), kSetRoutes);
    if (vaduz) {
      EXPECT_EQ(FrameOf(vaduz)->toolbar_set(), kSetNormal);
      FrameOf(vaduz)->ActivateFrame();
      Settle();
      EXPECT_EQ(frame().active_set(), kSetNormal);
      FrameOf(monaco)->ActivateFrame();
      Settle();
      EXPECT_EQ(frame().active_set(), kSetRoutes);
    }
    ASSERT_TRUE(frame().SendCommand(ID_FILE_CLOSE));
    Settle();
    EXPECT_EQ(ReadProfileString(ktr, "Records", "PreviusToolbar", ""), "5");
    app_.reset();
    Settle();
  }
}

TEST_F(FramesTest, TheRouteScrollBarKeepsItsValuesUntilTheBarExists) {
  ASSERT_NE(Open(CopySample("monaco")), nullptr);
  ASSERT_EQ(frame().lateral().bar(), nullptr);
  frame().SetRouteScrollRange(0, 12);
  EXPECT_EQ(frame().SetRouteScrollPos(7), 0);  // only kept
  frame().lateral().Show();
  auto* scroll = qobject_cast<QScrollBar*>(frame().lateral().bar()->Item(CLateralBar::kRouteScroll));
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->maximum(), 12);
  EXPECT_EQ(scroll->value(), 7);
  EXPECT_EQ(frame().SetRouteScrollPos(3), 7);
  // Its labels are the string table's.
  EXPECT_EQ(frame().lateral().bar()->ItemText(CLateralBar::kRouteLabel), "Percorso");
  EXPECT_EQ(frame().lateral().bar()->ItemText(CLateralBar::kScaleLabel), "Scala");
}

TEST_F(FramesTest, LateralBarCommandIsOfferedOnceTheViewHasDrawnItsSet) {
  StartApp();
  EXPECT_FALSE(frame().QueryCommandState(res::kCmdLateralBar).enabled());
  CKestrinDoc* doc = Open(CopySample("monaco"));
  ASSERT_NE(doc, nullptr);
  ViewOf(doc)->grab();  // one drawing pass
  EXPECT_TRUE(ViewOf(doc)->tools_enabled());
  const CommandUi ui = frame().QueryCommandState(res::kCmdLateralBar);
  EXPECT_TRUE(ui.enabled());
  EXPECT_EQ(ui.check().value_or(-1), 0);
}

// ---- closing the last window ------------------------------------------------------

TEST_F(FramesTest, ClosingTheLastWindowPutsAwayTheSetsBarsAndTheFieldGlass) {
  CKestrinDoc* doc = Open(CopySample("monaco"));
  ASSERT_NE(doc, nullptr);
  ViewOf(doc)->grab();
  frame().lateral().Show();
  ASSERT_TRUE(frame().SendCommand(res::kCmdFieldGlass));
  ASSERT_NE(CFieldGlassDlg::instance(), nullptr);
  EXPECT_TRUE(CFieldGlassDlg::instance()->shown());
  EXPECT_EQ(frame().active_set(), kSetNormal);
  ASSERT_TRUE(FrameOf(doc)->close());
  Settle();
  EXPECT_FALSE(CFieldGlassDlg::instance()->shown());
  EXPECT_FALSE(CFieldGlassDlg::instance()->isVisible());
  EXPECT_FALSE(frame().lateral().shown());
  EXPECT_EQ(frame().active_set(), 0);
  EXPECT_TRUE(frame().toolbar()->isHidden());
}

// Once the last set has closed, the lateral bar shows what it shows at the
// start: a write-error box that came as the set closed at Cartine > Esci
// showed it with the closed set's overview.
TEST_F(FramesTest, WithNoSetOpenTheLateralBarShowsWhatItShowsAtTheStart) {
  CKestrinDoc* doc = Open(CopySample("monaco"));
  ASSERT_NE(doc, nullptr);
  ViewOf(doc)->grab();
  frame().lateral().Show();
  CLateralBar* bar = frame().lateral().bar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->overview_valid());
  auto* scales = bar->ItemAs<QComboBox>(CLateralBar::kScaleBox);
  ASSERT_NE(scales, nullptr);
  ASSERT_NE(scales->itemText(0).toStdString(), "125.000");
  // A catalog element changed since Cataloghi > Salva, and the catalogs'
  // file cannot be written as the set closes.
  CCatalogSet& catalogs = doc->data().catalogs();
  CatalogElement added;
  added.Name = "Nuova banca";
  added.Lon = 26500000;
  added.Lat = 157500000;
  ASSERT_EQ(catalogs.AddElement(catalogs.FindCatalogByName("Banche"), &added), 0);
  const testing::UnreplaceableFile blocked(doc->data().folders().temp + "catalogs.dat");
  REQUIRE_UNREPLACEABLE(blocked);
  struct Seen {
    bool set_open;
    bool overview;
  };
  std::vector<Seen> seen;
  hooks_.WhileBoxIsUp([&] {
    bool set_open = false;
    for (const auto& document : app_->doc_templates().front()->documents())
      set_open = set_open || dynamic_cast<CKestrinDoc*>(document.get())->map_set_open();
    seen.push_back({set_open, bar->overview_valid() || !bar->overview().isNull()});
  });
  ASSERT_TRUE(frame().SendCommand(ID_APP_EXIT));
  Settle();
  ASSERT_FALSE(seen.empty());
  EXPECT_FALSE(seen.back().set_open) << "the write error came before the set closed";
  for (const Seen& s : seen) EXPECT_FALSE(!s.set_open && s.overview) << "a closed set's overview";
  EXPECT_FALSE(bar->overview_valid());
  EXPECT_TRUE(bar->overview().isNull());
  // The scale box lists the template's scales again.
  EXPECT_EQ(scales->count(), 9);
  EXPECT_EQ(scales->itemText(0).toStdString(), "125.000");
}

// The "Da", "A" and "Vai a" boxes belong to the routes set: they went on
// showing, and taking names, over the cover once the last set was closed,
// and under no buttons once the set's own command put it away.
TEST_F(FramesTest, TheRouteBoxesGoAwayWithTheRoutesSet) {
  CKestrinDoc* doc = Open(CopySample("monaco"));
  ASSERT_NE(doc, nullptr);
  CKTRToolBar* bar = nullptr;
  const auto boxes_shown = [&] {
    for (int id : {kBoxFrom, kBoxTo, kBoxGoto, kLabelFrom, kLabelTo, kLabelGoto}) {
      QWidget* w = id >= kLabelFrom ? static_cast<QWidget*>(bar->label(id)) : bar->box(id);
      if (w->isVisibleTo(&frame())) return true;
    }
    return false;
  };
  const auto show_routes = [&] {
    ASSERT_TRUE(frame().SendCommand(res::kCmdToolbarRoutes));
    Settle();
    bar = frame().toolbar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(frame().active_set(), kSetRoutes);
    ASSERT_TRUE(boxes_shown());
  };
  show_routes();
  ASSERT_TRUE(frame().SendCommand(res::kCmdToolbarRoutes));  // the set's command again puts it away
  Settle();
  EXPECT_TRUE(bar->isHidden());
  EXPECT_FALSE(boxes_shown()) << "the set's own command";
  show_routes();
  ASSERT_TRUE(FrameOf(doc)->close());
  Settle();
  EXPECT_TRUE(bar->isHidden());
  EXPECT_FALSE(boxes_shown()) << "the last window closed";
  // The next set shows its tool bar with the boxes again.
  doc = Open(CopySample("monaco"));
  ASSERT_NE(doc, nullptr);
  show_routes();
}

// The routes set lays its boxes in its one row, in the places of the buttons
// it turns into separators: activating a window that remembers the set
// moved the whole workspace down under the pointer, so that a click on the
// close box of such a window in the back only brought it forward.
TEST_F(FramesTest, TheRoutesSetKeepsItsBoxesInItsOneRow) {
  ASSERT_NE(Open(CopySample("monaco")), nullptr);
  frame().resize(1200, 900);  // room for the whole row
  Settle();
  CKTRToolBar* bar = frame().toolbar();
  ASSERT_NE(bar, nullptr);
  const auto workspace_top = [&] { return frame().mdi_area()->mapTo(&frame(), QPoint(0, 0)).y(); };
  const int top = workspace_top();
  ASSERT_TRUE(frame().SendCommand(res::kCmdToolbarRoutes));
  Settle();
  EXPECT_EQ(workspace_top(), top);
  std::vector<QRect> controls;
  for (int id : {kLabelFrom, kBoxFrom, kLabelTo, kBoxTo, kLabelGoto, kBoxGoto}) {
    QWidget* control = id >= kLabelFrom ? static_cast<QWidget*>(bar->label(id)) : bar->box(id);
    ASSERT_NE(control, nullptr) << id;
    EXPECT_TRUE(control->isVisibleTo(&frame())) << id;
    // A box's widget reaches down over its list; what shows is its edit.
    const QRect shown = control->visibleRegion().boundingRect();
    const QRect where(control->mapTo(&frame(), shown.topLeft()), shown.size());
    EXPECT_TRUE(bar->geometry().contains(where)) << id;
    controls.push_back(where);
  }
  // No button lies under a box or a label.
  for (int index = 0; index < bar->ButtonCount(); ++index) {
    QAction* button = bar->ButtonAction(index);
    QWidget* shown = button ? bar->widgetForAction(button) : nullptr;
    if (!shown || !shown->isVisible()) continue;
    const QRect where(shown->mapTo(&frame(), QPoint(0, 0)), shown->size());
    for (const QRect& control : controls) EXPECT_FALSE(where.intersects(control)) << "button " << index;
  }
  ASSERT_TRUE(frame().SendCommand(res::kCmdToolbarNormal));
  Settle();
  EXPECT_EQ(workspace_top(), top);
}

// The routes set's labels show their whole text in a window about 1,024
// pixels wide, in either language and after each switch: a label's width
// in the bar is only the least it takes.
TEST_F(FramesTest, TheRoutesSetsLabelsShowTheirWholeText) {
  ASSERT_NE(Open(CopySample("monaco")), nullptr);
  frame().resize(1024, 768);
  ASSERT_TRUE(frame().SendCommand(res::kCmdToolbarRoutes));
  Settle();
  CKTRToolBar* bar = frame().toolbar();
  ASSERT_NE(bar, nullptr);
  for (const int language : {0, res::kCmdEnglish, res::kCmdItalian, res::kCmdEnglish}) {
    if (language != 0) {
      ASSERT_TRUE(frame().SendCommand(language));
    }
    Settle();
    for (int id : {kLabelFrom, kLabelTo, kLabelGoto}) {
      QLabel* label = bar->label(id);
      ASSERT_NE(label, nullptr);
      ASSERT_TRUE(label->isVisibleTo(&frame())) << id;
      const QMargins m = label->contentsMargins();
      EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()) + m.left() + m.right())
          << language << ": " << label->text().toStdString();
    }
  }
  ASSERT_TRUE(frame().SendCommand(res::kCmdItalian));
}

// A set whose windows closed with the field glass shown opens with it shown
// again, at the set's own scale, over the main window: the glass was asked
// of a window not yet made, and stayed away; then it was given to the map
// window while that stood on its own, and stayed behind the main window
// once the set was opened from the recent-file list.
TEST_F(FramesTest, ASetClosedWithTheFieldGlassShownOpensWithIt) {
  const std::string ktr = CopySample("monaco");
  ASSERT_TRUE(WriteProfileString(ktr, "Records", "flagFieldGlassPar", "1"));
  ASSERT_TRUE(WriteProfileString(ktr, "FieldGlass", "Scale", "100.000"));
  const std::string profile = ApplicationProfilePath();
  const struct {
    const char* name;
    std::function<void()> open;
  } ways[] = {
      {"named on the command line", [&] { Open(ktr); }},
      {"the last of the recent-file list",
       [&] {
         WriteProfileString(profile, "CONFIG_FLAG", "LoadLastMaps", "1");
         WriteProfileString(profile, "Recent File List", "File1", ktr);
         frame().RunFirstPaintWork();
         Settle();
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    app_.reset();
    StartApp();
    frame().show();
    way.open();
    ASSERT_EQ(app_->doc_templates().front()->documents().size(), 1u);
    auto* doc = dynamic_cast<CKestrinDoc*>(app_->doc_templates().front()->documents().front().get());
    ASSERT_NE(doc, nullptr);
    CFieldGlassDlg* glass = CFieldGlassDlg::instance();
    ASSERT_NE(glass, nullptr);
    EXPECT_TRUE(glass->shown());
    EXPECT_TRUE(glass->isVisible());
    ASSERT_NE(glass->windowHandle(), nullptr);
    EXPECT_EQ(glass->windowHandle()->transientParent(), frame().windowHandle()) << "not kept over the main window";
    EXPECT_EQ(glass->view(), ViewOf(doc));
    EXPECT_EQ(glass->scale(), 100000.0);
    EXPECT_EQ(ViewOf(doc)->field_glass_scale(), 100000.0);
  }
}

// The field glass, made once for the program, speaks the language switched
// to, where it was and as it was.
TEST_F(FramesTest, TheFieldGlassSpeaksTheLanguageSwitchedTo) {
  CKestrinDoc* doc = Open(CopySample("monaco"));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(frame().SendCommand(res::kCmdFieldGlass));
  CFieldGlassDlg* glass = CFieldGlassDlg::instance();
  ASSERT_NE(glass, nullptr);
  ASSERT_TRUE(glass->isVisible());
  const QRect where = glass->geometry();
  const double scale = glass->scale();
  auto has_label = [glass](const char* text) {
    for (QLabel* label : glass->findChildren<QLabel*>())
      if (label->text() == QLatin1String(text) && label->isVisible()) return true;
    return false;
  };
  EXPECT_EQ(Title(glass), "Binocolo");
  EXPECT_TRUE(has_label("Scala:"));
  const struct {
    int command;
    const char *title, *label;
  } switches[] = {{res::kCmdEnglish, "Field glass", "Scale:"}, {res::kCmdItalian, "Binocolo", "Scala:"}};
  for (const auto& s : switches) {
    ASSERT_TRUE(frame().SendCommand(s.command));
    Settle();
    glass = CFieldGlassDlg::instance();
    EXPECT_EQ(Title(glass), s.title);
    EXPECT_TRUE(has_label(s.label)) << s.label;
    EXPECT_TRUE(glass->shown());
    EXPECT_TRUE(glass->isVisible());
    EXPECT_EQ(glass->geometry(), where);
    EXPECT_EQ(glass->scale(), scale);
  }
}

// With nothing stored, the zoom and position windows open along the top edge
// of the workspace, off the map's centre where Ctrl+G, Ctrl+I and Ctrl+F put
// the place looked for; the position window moved by the person shows there
// again when it is shown again, and speaks the language switched to.
TEST_F(FramesTest, TheZoomAndPositionWindowsOpenAlongTheTopEdgeAndKeepTheirPlace) {
  CKestrinDoc* doc = Open(CopySample("monaco"));
  ASSERT_NE(doc, nullptr);
  frame().show();
  frame().resize(1200, 760);
  Settle();
  CKestrinView* view = ViewOf(doc);
  ASSERT_TRUE(frame().SendCommand(res::kCmdZoomDialog));
  Settle();
  ASSERT_TRUE(frame().SendCommand(res::kCmdViewCursor));
  Settle();
  CZoomDlg* zoom = CKestrinView::zoom_dialog();
  CPositionDlg* position = CKestrinView::position_dialog();
  ASSERT_TRUE(zoom && position);
  const QPoint centre = view->mapToGlobal(view->ClientRect().center());
  const QWidget* workspace = frame().centralWidget();
  const QPoint workspace_top_left = workspace->mapToGlobal(QPoint(0, 0));
  for (QWidget* window : std::initializer_list<QWidget*>{zoom, position}) {
    SCOPED_TRACE(Title(window));
    ASSERT_TRUE(window->isVisible());
    EXPECT_FALSE(window->frameGeometry().contains(centre)) << "over the map's centre";
    EXPECT_EQ(window->frameGeometry().top(), workspace_top_left.y());
    EXPECT_GT(window->frameGeometry().left(), workspace_top_left.x());
    EXPECT_LE(window->frameGeometry().right(), workspace_top_left.x() + workspace->width());
  }

  // Moved as the window manager moves it, hidden and shown again.
  const QPoint moved_to = position->pos() + QPoint(-150, 120);
  position->windowHandle()->setFramePosition(moved_to);
  Settle();
  ASSERT_EQ(position->pos(), moved_to);
  ASSERT_TRUE(frame().SendCommand(res::kCmdViewCursor));
  Settle();
  ASSERT_FALSE(position->isVisible());
  ASSERT_TRUE(frame().SendCommand(res::kCmdViewCursor));
  Settle();
  ASSERT_TRUE(position->isVisible());
  EXPECT_EQ(position->pos(), moved_to);

  QTest::mouseMove(view, QPoint(200, 300));
  Settle();
  const std::string longitude = position->ItemText(CPositionDlg::kLon);
  ASSERT_NE(longitude, "Lon:");
  const struct {
    int command;
    const char* title;
  } switches[] = {{res::kCmdEnglish, "Position"}, {res::kCmdItalian, "Posizione"}};
  for (const auto& s : switches) {
    ASSERT_TRUE(frame().SendCommand(s.command));
    Settle();
    EXPECT_EQ(Title(position), s.title);
    EXPECT_EQ(position->ItemText(CPositionDlg::kLon), longitude);
    EXPECT_TRUE(position->isVisible());
    EXPECT_EQ(position->pos(), moved_to);
  }
}

// A zoom or position window stored open at a place off every screen (another
// monitor, a hand-edited set) opens wholly on the screen; one stored on the
// screen opens exactly there. The position window restored open shows the
// centre the set opens at, as the status bar does, before the mouse comes.
TEST_F(FramesTest, TheZoomAndPositionWindowsOpenOnTheScreenWhereTheyWereStored) {
  const struct {
    const char* key;
    int left, top;
    bool on_screen;
  } cases[] = {
      {"StateZoomDialog", 99999, 99999, false}, {"StateZoomDialog", -2000, -2000, false},
      {"StateZoomDialog", 130, 90, true},       {"StateCursorDialog", 5000, 300, false},
      {"StateCursorDialog", -2000, -2000, false}, {"StateCursorDialog", 150, 110, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.key << " at " << c.left << "," << c.top);
    const std::string ktr = CopySample("monaco");
    char state[64];
    std::snprintf(state, sizeof state, "1,%3d,%3d,%3d,%3d", c.left, c.top, 260, 70);
    ASSERT_TRUE(WriteProfileString(ktr, "Records", c.key, state));
    StartApp();
    frame().show();
    Settle();
    CKestrinDoc* doc = Open(ktr);
    ASSERT_NE(doc, nullptr);
    QWidget* window = std::string(c.key) == "StateZoomDialog" ? static_cast<QWidget*>(CKestrinView::zoom_dialog())
                                                              : CKestrinView::position_dialog();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " on " << screen.width() << "x"
        << screen.height();
    if (c.on_screen) {
      EXPECT_EQ(window->geometry().topLeft(), QPoint(c.left, c.top));
    }
    if (auto* position = dynamic_cast<CPositionDlg*>(window)) {
      const GeoPoint centre = ViewOf(doc)->centre_position();
      EXPECT_EQ(position->ItemText(CPositionDlg::kLon), FormatAngle(centre.lon, true));
      EXPECT_EQ(position->ItemText(CPositionDlg::kLat), FormatAngle(centre.lat, true));
    }
    app_.reset();
    Settle();
  }
}

// A damaged or foreign [FieldGlass] State opens the glass wholly on the
// screen at a size it can be used at: where it would open with no state,
// or, for a rectangle standing partly off the screen, pushed onto it.
TEST_F(FramesTest, ADamagedFieldGlassStateKeepsTheGlassOnTheScreen) {
  const std::string ktr = CopySample("monaco");
  // The program started on the set, its glass shown as the state stored.
  auto show_glass = [&]() -> CFieldGlassDlg* {
    StartApp();
    frame().show();
    Settle();
    if (Open(ktr) == nullptr || !frame().SendCommand(res::kCmdFieldGlass)) return nullptr;
    Settle();
    return CFieldGlassDlg::instance();
  };
  // The glass as it opens with no state.
  CFieldGlassDlg* glass = show_glass();
  ASSERT_NE(glass, nullptr);
  const QRect first = glass->geometry();
  const QRect screen = glass->screen()->availableGeometry();
  app_.reset();
  Settle();
  // Backwards, too small, too narrow, too short, off every screen, none.
  for (const char* state : {"9999,9999,-5,x", "10,10,15,12", "10,10,40,500", "10,10,700,40", "-5000,-5000,-4600,-4700",
                            "300,200,100,100", "0,0,0,0"}) {
    SCOPED_TRACE(state);
    ASSERT_TRUE(WriteProfileString(ktr, "FieldGlass", "State", state));
    glass = show_glass();
    ASSERT_NE(glass, nullptr);
    ASSERT_TRUE(glass->isVisible());
    EXPECT_TRUE(screen.contains(glass->frameGeometry())) << glass->frameGeometry().x() << "," << glass->frameGeometry().y();
    EXPECT_EQ(glass->geometry(), first);
    app_.reset();
    Settle();
  }
  // Partly off the screen: the stored size, wholly on it.
  const QSize size(first.width() + 20, first.height() + 10);
  const QRect wanted(QPoint(screen.right() + 1 - size.width() * 2 / 3, screen.bottom() + 1 - size.height() * 2 / 3), size);
  char text[64];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", wanted.left(), wanted.top(), wanted.right() + 1, wanted.bottom() + 1);
  ASSERT_TRUE(WriteProfileString(ktr, "FieldGlass", "State", text));
  glass = show_glass();
  ASSERT_NE(glass, nullptr);
  EXPECT_EQ(glass->size(), wanted.size());
  EXPECT_TRUE(screen.contains(glass->geometry()));
  app_.reset();
  Settle();
  // Whole on the screen and large enough: kept exactly.
  const QRect good(screen.left() + 40, screen.top() + 50, first.width() + 30, first.height() + 20);
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", good.left(), good.top(), good.right() + 1, good.bottom() + 1);
  ASSERT_TRUE(WriteProfileString(ktr, "FieldGlass", "State", text));
  glass = show_glass();
  ASSERT_NE(glass, nullptr);
  EXPECT_EQ(glass->geometry(), good);
}

TEST_F(FramesTest, TheLastViewOfASetDropsItsThematicProjectAndElementTool) {
  CKestrinDoc* doc = Open(CopySample("liechtenstein"));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->data().gis_topic().project().IsOpen);
  doc->data().SetToolMode(16);  // a catalog element tool
  FrameOf(doc)->SaveWindowState();  // what its close does first
  EXPECT_FALSE(doc->data().gis_topic().project().IsOpen);
  EXPECT_EQ(doc->data().tool_mode(), 0);
}

TEST_F(FramesTest, WhereTheSetDoesNotReachTheViewShowsTheCover) {
  CKestrinDoc* doc = Open(CopySample("monaco"));
  ASSERT_NE(doc, nullptr);
  CKestrinView* view = ViewOf(doc);
  view->ZoomAt(doc->max_scale(), view->width() / 2, view->height() / 2, false);
  view->ScrollToPoint(0, 0, 0, 0, false, false);
  Settle();
  const QImage picture = view->CaptureClientBitmap();
  const QImage cover = app_->CoverImage(picture.size());
  ASSERT_FALSE(cover.isNull());
  const QPoint corner(picture.width() - 3, picture.height() - 3);
  EXPECT_EQ(picture.pixel(corner), cover.pixel(corner));
  EXPECT_NE(picture.pixel(corner), qRgb(255, 255, 255));
}

TEST_F(FramesTest, TheZonePaneShowsTheSpeedOfAConnectedGpsReceiver) {
  CKestrinDoc* doc = Open(CopySample("monaco"));
  ASSERT_NE(doc, nullptr);
  StatusBar* bar = frame().status_bar();
  const int pane = bar->CommandToIndex(res::kStrIndicatorZone);
  frame().IdleUpdate();
  EXPECT_EQ(bar->PaneText(pane), "");  // no receiver, no zone mode
  testing::TempDir dir;
  const std::string body = "GPRMC,101500,A,4344.000,N,00725.200,E,010.0,000.0,010524,,";
  uint8_t sum = 0;
  for (char c : body) sum ^= static_cast<uint8_t>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  WriteFile(dir.File("drive.nmea"), "$" + body + tail);
  ASSERT_TRUE(WriteProfileString(ApplicationProfilePath(), "GPS", "Receiver", dir.File("drive.nmea")));
  ASSERT_TRUE(frame().SendCommand(DocFleetTopic::kCmdReceiver));
  GpsUi& gps = doc->data().fleet_topic().GpsOf(ViewOf(doc));
  ASSERT_TRUE(gps.live());
  doc->data().fleet_topic().UpdateGps(static_cast<int64_t>(std::time(nullptr)));
  ASSERT_GT(gps.speed(), 1.0f);
  frame().IdleUpdate();
  EXPECT_EQ(bar->PaneText(pane), std::to_string(static_cast<int>(gps.speed())));
}

// ---- windows ---------------------------------------------------------------------

TEST_F(FramesTest, ANewWindowOnASetIsNumberedListedAndReachedByItsKeys) {
  CKestrinDoc* doc = Open(CopySample("monaco"));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(frame().QueryCommandState(ID_WINDOW_NEW).enabled());
  ASSERT_TRUE(frame().SendCommand(ID_WINDOW_NEW));
  Settle();
  ASSERT_EQ(doc->views().size(), 2u);
  CChildFrame* first = FrameOf(doc, 0);
  CChildFrame* second = FrameOf(doc, 1);
  EXPECT_EQ(Title(first), "monaco.ktr:1");
  EXPECT_EQ(Title(second), "monaco.ktr:2");
  EXPECT_EQ(frame().ActiveChild(), second);
  EXPECT_EQ(WindowList(), (QStringList{"&1 monaco.ktr:1", "&2 monaco.ktr:2 *"}));

  // Ctrl+Tab and Ctrl+F6 go round the windows; with Shift the other way.
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    ChildFrame* active;
  } keys[] = {{Qt::Key_Tab, Qt::ControlModifier, first},
              {Qt::Key_F6, Qt::ControlModifier, second},
              {Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier, first},
              {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, second}};
  for (const Key& k : keys) {
    QTest::keyClick(ViewOf(doc), k.key, k.modifiers);
    Settle();
    EXPECT_EQ(frame().ActiveChild(), k.active) << QKeySequence(k.key | k.modifiers).toString().toStdString();
  }
  // A window chosen in the list becomes the active one.
  QMenu* popup = frame().menu()->FindPopupWithCommand(ID_WINDOW_CASCADE);
  for (QAction* a : popup->actions())
    if (a->text() == QStringLiteral("&1 monaco.ktr:1")) a->trigger();
  Settle();
  EXPECT_EQ(frame().ActiveChild(), first);

  // Each window has its own catalogs tree, hidden until "Barra 2" shows the
  // active window's; none docks in the main window.
  ASSERT_NE(TreeOf(first), nullptr);
  ASSERT_NE(TreeOf(second), nullptr);
  EXPECT_TRUE(TreeOf(first)->isHidden());
  EXPECT_TRUE(TreeOf(second)->isHidden());
  ASSERT_TRUE(frame().SendCommand(res::kCmdCatalogBar2));
  EXPECT_FALSE(TreeOf(first)->isHidden());
  EXPECT_TRUE(TreeOf(second)->isHidden());
  EXPECT_EQ(frame().QueryCommandState(res::kCmdCatalogBar2).check().value_or(-1), 1);
  EXPECT_TRUE(frame().findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly).size() <= 1u);

  // One window left: its plain name again.
  ASSERT_TRUE(second->close());
  Settle();
  ASSERT_EQ(doc->views().size(), 1u);
  EXPECT_EQ(Title(FrameOf(doc)), "monaco.ktr");
  EXPECT_EQ(WindowList(), (QStringList{"&1 monaco.ktr *"}));
}

TEST_F(FramesTest, TwoCopiesOfASetAreToldApartByTheirFolders) {
  const std::string a = CopySample("monaco");
  const std::string copy_folder = sets_.path() + "copia/monaco";
  std::filesystem::create_directories(copy_folder);
  testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/monaco", copy_folder);
  const std::string b = copy_folder + "/monaco.ktr";
  CKestrinDoc* first = Open(a);
  ASSERT_NE(first, nullptr);
  // The same set named another way is the set already open.
  EXPECT_EQ(Open(a.substr(0, a.rfind('/')) + "/./../monaco/monaco.ktr"), first);
  CKestrinDoc* second = Open(b);
  ASSERT_NE(second, nullptr);
  const std::string title_a = Title(FrameOf(first)), title_b = Title(FrameOf(second));
  EXPECT_NE(title_a, title_b);
  EXPECT_EQ(title_b, "copia/monaco/monaco.ktr");
  EXPECT_EQ(title_a.substr(title_a.size() - std::string("/monaco/monaco.ktr").size()), "/monaco/monaco.ktr");

  ASSERT_EQ(app_->recent_files().size(), 2u);
  QAction* entry = frame().menu()->FindCommand(ID_FILE_MRU_FILE1);
  ASSERT_NE(entry, nullptr);
  frame().UpdateAction(entry);
  EXPECT_EQ(entry->text().toStdString(), "&1 copia/monaco/monaco.ktr");
  EXPECT_EQ(ReadProfileString(ApplicationProfilePath(), "Recent File List", "File3", ""), "");
}

// Two copies of a set open, one edited: Esci's question names the edited one
// as its window title does, whichever of the two it is.
TEST_F(FramesTest, TheCloseQuestionNamesTheEditedCopyAsItsWindowTitleDoes) {
  const std::string a = CopySample("monaco");
  const std::string copy_folder = sets_.path() + "copia/monaco";
  std::filesystem::create_directories(copy_folder);
  testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/monaco", copy_folder);
  CKestrinDoc* docs[2] = {Open(a), Open(copy_folder + "/monaco.ktr")};
  ASSERT_NE(docs[0], nullptr);
  ASSERT_NE(docs[1], nullptr);
  for (CKestrinDoc* edited : docs) {
    const std::string title = Title(FrameOf(edited));
    SCOPED_TRACE(title);
    edited->SetModifiedFlag(true);
    const size_t first = hooks_.boxes().size();
    hooks_.QueueAnswer(IDCANCEL);
    frame().SendCommand(ID_APP_EXIT);
    Settle();
    ASSERT_EQ(hooks_.boxes().size(), first + 1);
    EXPECT_EQ(hooks_.boxes().back().text, "Salvare le modifiche apportate a " + title + "?");
    ASSERT_TRUE(frame().isVisible()) << "Annulla ended the program";
    edited->SetModifiedFlag(false);
  }
}

TEST(DistinctNamesTest, NamesGrowOnlyWhereTheyRepeat) {
  EXPECT_EQ(DistinctNames({"/a/monaco/monaco.ktr", "/b/monaco/monaco.ktr", "/c/vaduz.ktr", "/a/monaco/monaco.ktr"}),
            (std::vector<std::string>{"a/monaco/monaco.ktr", "b/monaco/monaco.ktr", "vaduz.ktr",
                                      "a/monaco/monaco.ktr"}));
  EXPECT_EQ(DistinctNames({"/x.ktr", "/y/x.ktr"}), (std::vector<std::string>{"/x.ktr", "y/x.ktr"}));
  EXPECT_TRUE(DistinctNames({}).empty());
}

TEST_F(FramesTest, CloseInTheMapMenuClosesEveryWindowOfTheSet) {
  CKestrinDoc* doc = Open(CopySample("monaco"));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(frame().SendCommand(ID_WINDOW_NEW));
  Settle();
  ASSERT_TRUE(frame().QueryCommandState(ID_FILE_CLOSE).enabled());
  ASSERT_TRUE(frame().SendCommand(ID_FILE_CLOSE));
  Settle();
  EXPECT_TRUE(app_->doc_templates().front()->documents().empty());
  EXPECT_TRUE(frame().Children().empty());
}

TEST_F(FramesTest, TheMainWindowStaysOnTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  WriteProfileString(ApplicationProfilePath(), "Records", "StateWindow",
                     "5,  0,  0," + std::to_string(screen.width()) + "," + std::to_string(screen.height() + 385));
  StartApp();
  EXPECT_LE(frame().geometry().height(), screen.height());
  // Sets opened one after the other do not grow it.
  ASSERT_NE(Open(CopySample("monaco")), nullptr);
  ASSERT_NE(Open(CopySample("liechtenstein")), nullptr);
  EXPECT_LE(frame().geometry().height(), screen.height());
  frame().resize(screen.width(), screen.height() + 200);
  frame().close();
  Settle();
  int state = 0, left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_EQ(std::sscanf(ReadProfileString(ApplicationProfilePath(), "Records", "StateWindow", "").c_str(),
                        "%d,%d,%d,%d,%d", &state, &left, &top, &right, &bottom),
            5);
  EXPECT_LE(bottom - top, screen.height());
  EXPECT_EQ(FitOnScreen(QRect(-50, 700, 400, 300), QRect(0, 0, 1366, 768)), QRect(0, 468, 400, 300));
  // Framed, the frame lies on the screen too: the inside moves and shrinks
  // by its title bar and borders.
  const QMargins frame_margins(4, 24, 4, 4);
  EXPECT_EQ(FitFramedUsable(QRect(1200, 700, 400, 300), frame_margins, QRect(0, 0, 1600, 1000)),
            QRect(1196, 696, 400, 300));
  EXPECT_EQ(FitFramedUsable(QRect(0, 0, 1600, 1000), frame_margins, QRect(0, 0, 1600, 1000)),
            QRect(4, 24, 1592, 972));
  EXPECT_EQ(FitFramedUsable(QRect(4, 24, 800, 600), frame_margins, QRect(0, 0, 1600, 1000)),
            QRect(4, 24, 800, 600));
}

// ---- opens that fail ------------------------------------------------------------------

TEST_F(FramesTest, FailedOpensNameTheFileAndLeaveTheCoverAndEmptyPanes) {
  StartApp();
  const std::string garbage = sets_.path() + "garbage.ktr";
  const char bytes[] = "\x00\xff[AREAS]\r\nnothing\r\n";
  WriteFile(garbage, std::string(bytes, sizeof bytes - 1));
  EXPECT_EQ(app_->OpenDocumentFile(garbage), nullptr);
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_NE(hooks_.boxes()[0].text.find(garbage), std::string::npos) << hooks_.boxes()[0].text;
  Settle();
  // No set: the cover fills the window and the panes say nothing.
  const QBrush background = frame().mdi_area()->background();
  EXPECT_FALSE(background.textureImage().isNull());
  for (int pane = 1; pane < frame().status_bar()->pane_count(); ++pane)
    EXPECT_EQ(frame().status_bar()->PaneText(pane), "") << pane;

  const std::string ktr = CopySample("monaco");
  const std::string net = ktr.substr(0, ktr.rfind('/')) + "/rete";
  std::filesystem::remove_all(net);
  CKestrinDoc* doc = Open(ktr);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(hooks_.boxes().size(), 2u);
  EXPECT_EQ(hooks_.boxes()[1].text, "File non trovato!\n" + net);
  // Where the set does not reach, the view shows the cover too.
  QImage cover = app_->CoverImage(QSize(40, 30));
  ASSERT_FALSE(cover.isNull());
}

}  // namespace
}  // namespace tebin
