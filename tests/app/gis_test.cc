// The thematic map on the map: the Liechtenstein set opens with its
// municipality project shown as density colours, polygons are drawn and
// moved with the mouse, the polygon menu routes its commands, and the
// project round-trips through its data file.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QListWidget>
#include <QPolygon>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "tests/app/app_fixture.h"
#include "app/doc_commands.h"
#include "app/doc_data.h"
#include "app/doc_gis_topic.h"
#include "thematic/engine/analysis.h"
#include "thematic/engine/municipalities.h"
#include "app/kestrin_doc.h"
#include "tests/support/next_modal.h"
#include "tebin/core/ini_file.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/menus.h"
#include "thematic/ui/analysis_grid.h"
#include "thematic/ui/analysis_settings_dlg.h"
#include "thematic/ui/import_dlg.h"
#include "view/ui/kestrin_view.h"
#include "thematic/ui/options_dlg.h"
#include "thematic/ui/polygon_data_dlg.h"
#include "tebin/res/command_ids.h"

namespace tebin {
namespace {

// Answers the open and save dialogs with one path.
struct FileAnswer : CommonDialogHooks {
  int File(FileDialogRequest& request) override {
    requests.push_back(request);
    request.path = path;
    return path.empty() ? IDCANCEL : IDOK;
  }
  std::string path;
  std::vector<FileDialogRequest> requests;
};

using testing::OnNextModal;

class GisTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    previous_dialogs_ = SetCommonDialogHooks(&files_);
    doc_ = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(CopySample("liechtenstein")));
    ASSERT_NE(doc_, nullptr);
    ASSERT_TRUE(doc_->network_open());
    view_ = dynamic_cast<CKestrinView*>(doc_->views().front());
    ASSERT_NE(view_, nullptr);
    app_->main_window()->resize(1200, 900);
    QApplication::processEvents();
  }
  void TearDown() override { SetCommonDialogHooks(previous_dialogs_); }

  DocGisTopic& gis() { return doc_->data().gis_topic(); }
  CGisProject& project() { return gis().project(); }
  bool Send(int command) {
    const bool ran = app_->main_window()->SendCommand(command);
    QApplication::processEvents();
    return ran;
  }
  bool Enabled(int command) { return app_->main_window()->QueryCommandState(command).enabled(); }

  QPoint WindowOf(GeoPoint g) {
    WindowPoint p;
    EXPECT_TRUE(view_->viewport().GeoToWindow(g.lon, g.lat, &p));
    return QPoint(p.x, p.y);
  }
  GeoPoint GeoOf(QPoint p) {
    GeoPoint g;
    EXPECT_TRUE(view_->viewport().WindowToGeo(p.x(), p.y(), &g));
    return g;
  }
  void Click(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(view_, button, keys, p);
    QApplication::processEvents();
  }
  void MoveTo(QPoint p) {
    QTest::mouseMove(view_, p);
    QApplication::processEvents();
  }
  // Share of the pixels around `at` (an 11 x 11 square) in `colour`.
  double ShareOf(const QImage& picture, QPoint at, ColorRef colour) {
    const QRgb rgb = qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour));
    int same = 0, all = 0;
    for (int dy = -5; dy <= 5; ++dy)
      for (int dx = -5; dx <= 5; ++dx, ++all)
        if (picture.pixel(at.x() + dx, at.y() + dy) == rgb) ++same;
    return static_cast<double>(same) / all;
  }
  // A point well inside the main ring of polygon `index`.
  GeoPoint InsidePoint(int index) {
    const std::optional<GeoPoint> p = PointInsideRing(SplitRings(project().GetPoints(index)).front());
    EXPECT_TRUE(p.has_value());
    return p.value_or(GeoPoint{});
  }

  // The input row at the bottom of the Geo > Analisi grid takes `kind` for
  // its kind, then `attribute` for its first cell, as a person clicks them.
  static void ChooseInInputRow(CGisAnalysisDlg* dlg, int kind, int attribute) {
    CAnalysisGrid* grid = dlg->grid();
    auto choose = [&](int data) {
      QListWidget* chooser = grid->chooser();
      ASSERT_TRUE(chooser->isVisible());
      for (int i = 0; i < chooser->count(); ++i) {
        if (chooser->item(i)->data(Qt::UserRole).toInt() != data) continue;
        QTest::mouseClick(chooser->viewport(), Qt::LeftButton, {},
                          chooser->visualItemRect(chooser->item(i)).center());
        return;
      }
      FAIL() << "no entry " << data;
    };
    const int y = (dlg->model.RowCount() - 1) * grid->row_height() + grid->row_height() / 2;
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(grid->header_width() / 2, y));
    choose(kind);
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(grid->header_width() + 10, y));
    choose(attribute);
  }

  FileAnswer files_;
  CommonDialogHooks* previous_dialogs_ = nullptr;
  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
};

TEST_F(GisTest, TheSetOpensWithItsMunicipalitiesShownAsDensityColours) {
  ASSERT_TRUE(project().IsOpen);
  ASSERT_TRUE(project().IsShown);
  ASSERT_EQ(project().Polygons.size(), 11u);
  EXPECT_TRUE(project().ProgressiveLayer.IsUsed());
  EXPECT_EQ(project().GetArchiveFolder(), doc_->data().folders().thematic + "/");
  // The rules of the Geo commands follow the project.
  EXPECT_TRUE(Enabled(res::kCmdGeoAnalysis));
  EXPECT_TRUE(Enabled(res::kCmdGeoClose));
  EXPECT_FALSE(Enabled(res::kCmdPolygonData));  // nothing selected
  EXPECT_EQ(app_->main_window()->QueryCommandState(res::kCmdGeoView).check(), 1);

  view_->ZoomToArea(GeoPoint{34240000, 170030000}, GeoPoint{34460000, 169830000});
  QApplication::processEvents();
  // Without the roads, the fill of a municipality shows its step's colour.
  Send(CKestrinView::kCmdNetwork);
  ASSERT_FALSE(view_->network_shown());
  const QImage picture = view_->CaptureClientBitmap();
  const std::vector<ColorRef>& colours = project().ProgressiveLayer.Colors;
  for (const auto& [name, step] : {std::pair<const char*, int>{"Mauren", 5}, {"Planken", 0}, {"Eschen", 4}}) {
    const int index = project().FindPolygon(name);
    ASSERT_GE(index, 0) << name;
    const QPoint at = WindowOf(InsidePoint(index));
    ASSERT_TRUE(picture.rect().adjusted(5, 5, -5, -5).contains(at)) << name;
    EXPECT_GT(ShareOf(picture, at, colours[static_cast<size_t>(step)]), 0.6) << name;
  }

  // Hidden, the same place shows the map again.
  ASSERT_TRUE(Send(33164));
  EXPECT_FALSE(project().IsShown);
  const QImage hidden = view_->CaptureClientBitmap();
  const QPoint mauren = WindowOf(InsidePoint(project().FindPolygon("Mauren")));
  EXPECT_LT(ShareOf(hidden, mauren, colours[5]), 0.2);
}

TEST_F(GisTest, APolygonDrawnAndMovedWithTheMouseRoundTripsThroughItsFile) {
  view_->ZoomToArea(GeoPoint{34200000, 169760000}, GeoPoint{34320000, 169660000});
  QApplication::processEvents();
  ASSERT_TRUE(Send(33167));  // Aggiungi poligono
  EXPECT_EQ(doc_->data().tool_mode(), 19);
  const int w = view_->width(), h = view_->height();
  const QPoint corners[] = {{w / 2 - 60, h / 2 - 40}, {w / 2 + 60, h / 2 - 40}, {w / 2, h / 2 + 60}};
  for (const QPoint& p : corners) Click(p);
  Click(corners[2] + QPoint(5, 5), Qt::RightButton);  // closes the polygon
  ASSERT_EQ(project().Polygons.size(), 12u);
  const CGisPolygon drawn = project().Polygons.back();
  ASSERT_EQ(drawn.Points.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(drawn.Points[i], GeoOf(corners[i]));
  EXPECT_TRUE(Enabled(res::kCmdGeoSave));  // Salva: modified

  ASSERT_TRUE(Send(33168));  // Seleziona poligono
  EXPECT_EQ(doc_->data().tool_mode(), 20);
  Click(QPoint(w / 2, h / 2));
  ASSERT_EQ(project().Selection, std::vector<int32_t>{11});
  EXPECT_TRUE(Enabled(res::kCmdPolygonData));
  // The centre handle, dragged: the centre lands where the button goes up.
  const QPoint handle = WindowOf(project().Polygons[11].GetCentre()) + QPoint(2, 1);
  MoveTo(handle);
  EXPECT_EQ(gis().editor().state(), kEditOverCentre);
  QTest::mousePress(view_, Qt::LeftButton, {}, handle);
  MoveTo(handle + QPoint(40, 20));
  const QPoint drop = handle + QPoint(90, 50);
  MoveTo(drop);
  QTest::mouseRelease(view_, Qt::LeftButton, {}, drop);
  QApplication::processEvents();
  const CGisPolygon moved = project().Polygons[11];
  EXPECT_EQ(moved.GetCentre(), GeoOf(drop));
  EXPECT_NE(moved.Points, drawn.Points);

  files_.path = sets_.path() + "liechtenstein/GIS/mine.tgd";
  ASSERT_TRUE(Send(33180));  // Salva
  ASSERT_FALSE(files_.requests.empty());
  EXPECT_FALSE(files_.requests.back().open);
  EXPECT_FALSE(project().IsModified);
  hooks_.QueueAnswer(IDYES);  // "Chiudere il progetto GIS corrente?"
  ASSERT_TRUE(Send(33185));  // Chiudi
  EXPECT_FALSE(project().IsOpen);
  EXPECT_FALSE(Enabled(res::kCmdGeoAnalysis));
  ASSERT_TRUE(Send(33184));  // Apri
  ASSERT_TRUE(project().IsOpen);
  ASSERT_EQ(project().Polygons.size(), 12u);
  EXPECT_EQ(project().Polygons[11], moved);
  EXPECT_EQ(files_.requests.back().filter, "Tebin GIS Files (*.tgd)|*.tgd||");
}

TEST_F(GisTest, ThePolygonMenuRoutesItsCommandsToTheSelection) {
  view_->ZoomToArea(GeoPoint{34240000, 170030000}, GeoPoint{34460000, 169830000});
  QApplication::processEvents();
  ASSERT_TRUE(Send(33168));
  const int mauren = project().FindPolygon("Mauren");
  Click(WindowOf(InsidePoint(mauren)));
  ASSERT_EQ(project().Selection, std::vector<int32_t>{mauren});
  // The menu offers Dati, Elimina and Seleziona poligono, enabled by the
  // selection; choosing Elimina deletes the selected user polygon.
  std::vector<std::pair<int, bool>> offered;
  gis().track_popup = [&](QMenu* menu, const QPoint&) {
    for (QAction* a : menu->actions()) offered.emplace_back(ActionCommandId(a), a->isEnabled());
    return res::kCmdPolygonDelete;
  };
  Click(WindowOf(InsidePoint(mauren)), Qt::RightButton);
  EXPECT_EQ(offered, (std::vector<std::pair<int, bool>>{{res::kCmdPolygonData, true}, {res::kCmdPolygonDelete, true}, {res::kCmdPolygonSelectPolygon, true}}));
  EXPECT_EQ(project().Polygons.size(), 10u);
  EXPECT_EQ(project().FindPolygon("Mauren"), -1);
  EXPECT_TRUE(project().Selection.empty());
  EXPECT_TRUE(project().IsModified);

  // A tool outside the polygon tools ends the edit.
  Click(WindowOf(InsidePoint(project().FindPolygon("Eschen"))));
  ASSERT_EQ(project().Selection.size(), 1u);
  ASSERT_TRUE(Send(32871));  // Leggi segmento
  EXPECT_FALSE(Enabled(res::kCmdPolygonDelete));
  EXPECT_TRUE(project().Selection.empty());
}

// The handles of a picked polygon go from the map when the pick tool is
// left for another tool, also while the view repaints from its off-screen
// copy of the map (as it does with the fleet link on).
TEST_F(GisTest, HandlesGoWhenThePickToolIsLeft) {
  view_->ZoomToArea(GeoPoint{34240000, 170030000}, GeoPoint{34460000, 169830000});
  view_->EnableMapBitmap(true);
  QApplication::processEvents();
  auto settle = [] {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  };
  auto screen = [this] { return view_->BackingImage().convertToFormat(QImage::Format_RGB32); };
  auto fresh = [this] { return view_->CaptureClientBitmap().convertToFormat(QImage::Format_RGB32); };
  for (const int leave : {32871, 33167}) {  // Leggi segmento, Aggiungi poligono
    ASSERT_TRUE(Send(33168));
    Click(WindowOf(InsidePoint(project().FindPolygon("Eschen"))));
    ASSERT_EQ(project().Selection.size(), 1u);
    settle();
    const QImage with_handles = screen();
    ASSERT_TRUE(Send(leave));
    settle();
    EXPECT_TRUE(project().Selection.empty()) << leave;
    const QImage now = screen();
    EXPECT_NE(now, with_handles) << leave;
    EXPECT_EQ(now, fresh()) << leave << ": the handles stay on the map";
    if (leave == 32871) { ASSERT_TRUE(Send(32871)); }  // Leggi segmento off again
  }
}

// While the view keeps its copy of the map (as with the fleet link on),
// every change of the thematic map reaches the screen at once: the screen
// is what a fresh drawing of the view shows.
TEST_F(GisTest, ThematicChangesReachTheScreenWhileTheViewKeepsACopyOfTheMap) {
  view_->ZoomToArea(GeoPoint{34240000, 170030000}, GeoPoint{34460000, 169830000});
  view_->EnableMapBitmap(true);
  auto settle = [] {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  };
  settle();
  const struct {
    const char* change;
    std::function<void()> make;
  } changes[] = {
      {"Geo > Visualizza off", [&] { ASSERT_TRUE(Send(res::kCmdGeoView)); }},
      {"Geo > Visualizza on", [&] { ASSERT_TRUE(Send(res::kCmdGeoView)); }},
      {"a polygon deleted",
       [&] {
         ASSERT_TRUE(Send(res::kCmdPolygonSelectPolygon));
         Click(WindowOf(InsidePoint(project().FindPolygon("Mauren"))));
         ASSERT_EQ(project().Selection.size(), 1u);
         settle();
         ASSERT_TRUE(Send(res::kCmdPolygonDelete));
         ASSERT_EQ(project().FindPolygon("Mauren"), -1);
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    const QImage before = testing::ScreenOf(*view_);
    c.make();
    if (HasFatalFailure()) return;
    settle();
    const QImage after = testing::ScreenOf(*view_);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, testing::FreshDrawingOf(*view_));
  }
}

// Every dialog command of the Geo menu and the polygon menu opens its own
// dialog; a confirmed settings dialog marks the project modified, a
// cancelled one changes nothing.
TEST_F(GisTest, EachGeoCommandOpensItsDialog) {
  ASSERT_TRUE(Send(33168));
  Click(WindowOf(InsidePoint(project().FindPolygon("Vaduz"))));
  ASSERT_EQ(project().Selection.size(), 1u);
  const struct {
    int command;
    std::function<bool(Dialog*)> is_its_dialog;
    int answer;
  } cases[] = {
      {33178, [](Dialog* d) { return dynamic_cast<CGisAnalysisDlg*>(d) != nullptr; }, IDCANCEL},
      {33165, [](Dialog* d) { return dynamic_cast<CGisOptionsDlg*>(d) != nullptr; }, IDCANCEL},
      {33181, [](Dialog* d) { return dynamic_cast<CGisImportDlg*>(d) != nullptr; }, IDCANCEL},
      {42014, [](Dialog* d) { return dynamic_cast<CPolygonDataDlg*>(d) != nullptr; }, IDCANCEL},
      {33186, [](Dialog* d) { return dynamic_cast<CProgressiveDlg*>(d) != nullptr; }, IDOK},
      {33187, [](Dialog* d) { return dynamic_cast<CDotsDlg*>(d) != nullptr; }, IDOK},
      {33188, [](Dialog* d) { return dynamic_cast<CCirclesDlg*>(d) != nullptr; }, IDOK},
  };
  const CGisProject::Analyses before = project().GetAnalyses();
  for (const auto& c : cases) {
    project().IsModified = 0;
    bool shown = false;
    OnNextModal([&](Dialog* d) {
      shown = c.is_its_dialog(d);
      if (c.answer == IDOK) qobject_cast<QAbstractButton*>(d->Item(IDOK))->click();
      else d->EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(Send(c.command)) << c.command;
    EXPECT_TRUE(shown) << c.command;
    EXPECT_EQ(project().IsModified, c.answer == IDOK ? 1 : 0) << c.command;
  }
  // The settings dialogs confirmed as they opened leave the analyses alone.
  EXPECT_EQ(project().GetAnalyses().progressive_layer, before.progressive_layer);
  EXPECT_EQ(project().GetAnalyses().dots_defaults, before.dots_defaults);

  // "Nuovo" asks before it drops the open project, then makes the standard
  // town polygons: the nine fixed towns come last.
  hooks_.QueueAnswer(IDYES);
  ASSERT_TRUE(Send(33183));
  ASSERT_GE(project().Polygons.size(), 9u);
  EXPECT_EQ(project().Polygons.back().TownId, 7190);
  EXPECT_EQ(project().AttributeNames, (std::vector<std::string>{"Popolazione", "Altezza"}));
  EXPECT_FALSE(project().ProgressiveLayer.IsUsed());
}

// Geo > Analisi opened at its natural size shows every row of its grid, and
// a kind and an attribute chosen in it with the mouse become the project's.
TEST_F(GisTest, AnalysisGridShowsItsRowsAndTakesAChoiceByMouse) {
  const size_t dots_before = project().GetAnalyses().dots_layers.size();
  bool checked = false;
  OnNextModal([&](Dialog* d) {
    auto* dlg = dynamic_cast<CGisAnalysisDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    CAnalysisGrid* grid = dlg->grid();
    const int rows = dlg->model.RowCount();
    ASSERT_GE(rows, 1);
    EXPECT_GE(grid->height(), 3 * grid->row_height()) << "three kinds need three rows";
    EXPECT_GE(grid->width(), grid->header_width() + 2 * grid->cell_width());
    const int input = rows - 1;
    ASSERT_EQ(dlg->model.RowKind(input), 0);
    ChooseInInputRow(dlg, kDotsAnalysis, 1);
    ASSERT_EQ(dlg->model.RowKind(input), kDotsAnalysis);
    EXPECT_EQ(dlg->model.RowCellCount(input), 1);
    checked = true;
    qobject_cast<QAbstractButton*>(d->Item(IDOK))->click();
  });
  ASSERT_TRUE(Send(33178));  // Geo > Analisi
  ASSERT_TRUE(checked);
  const CGisProject::Analyses after = project().GetAnalyses();
  ASSERT_EQ(after.dots_layers.size(), dots_before + 1);
  EXPECT_EQ(after.dots_layers.back().Attribute, 1);
}

// Geo > Analisi, "Puntini" of "Popolazione": a municipality's dots spread
// over all its parts by their area, so a small exclave is no denser than
// the main part (each part drew all of them, and exclaves went black).
TEST_F(GisTest, PopulationDotsAreNoDenserInTheExclavesThanInTheMainPart) {
  Send(CKestrinView::kCmdNetwork);  // the roads would hide dots
  ASSERT_FALSE(view_->network_shown());
  // Municipalities in parts, none of which lies inside a neighbour, each
  // seen whole in the view without and with the dots (few enough of them
  // not to cover it).
  const char* const names[] = {"Eschen", "Gamprin", "Triesenberg"};
  auto show = [&](const char* name) {
    const GeoRect r = project().GetRect(project().FindPolygon(name));
    view_->ZoomToArea(GeoPoint{r.west, r.north}, GeoPoint{r.east, r.south});
    QApplication::processEvents();
    return view_->CaptureClientBitmap();
  };
  std::map<std::string, QImage> before;
  for (const char* name : names) before[name] = show(name);
  OnNextModal([&](Dialog* d) {
    auto* dlg = dynamic_cast<CGisAnalysisDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    ChooseInInputRow(dlg, kDotsAnalysis, kMunicipalityPopulation);
    qobject_cast<QAbstractButton*>(d->Item(IDOK))->click();
  });
  ASSERT_TRUE(Send(33178));  // Geo > Analisi
  ASSERT_EQ(project().DotsLayers.size(), 1u);
  const ColorRef colour = project().DotsLayers[0].Color;
  const QRgb dot = qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour));

  for (const char* name : names) {
    SCOPED_TRACE(name);
    const QImage after = show(name);
    // Pixels and new dot pixels of the main part (ring 0) and of the others.
    int pixels[2] = {}, dots[2] = {};
    const std::vector<std::vector<GeoPoint>> rings = SplitRings(project().GetPoints(project().FindPolygon(name)));
    ASSERT_GE(rings.size(), 2u);
    for (size_t r = 0; r < rings.size(); ++r) {
      QPolygon outline;
      for (const GeoPoint& g : rings[r]) outline << WindowOf(g);
      const QRect box = outline.boundingRect().intersected(after.rect());
      for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
          if (!outline.containsPoint(QPoint(x, y), Qt::OddEvenFill)) continue;
          ++pixels[r == 0 ? 0 : 1];
          if (after.pixel(x, y) == dot && before[name].pixel(x, y) != dot) ++dots[r == 0 ? 0 : 1];
        }
      }
    }
    ASSERT_GT(pixels[1], 0);
    const double main_share = static_cast<double>(dots[0]) / pixels[0];
    const double exclave_share = static_cast<double>(dots[1]) / pixels[1];
    EXPECT_GT(main_share, 0.005);
    // Each part drew all the dots: two and a half to three times as dense.
    EXPECT_LT(exclave_share, 2 * main_share + 0.01) << "main part " << main_share;
  }
}

// Geo > Progressivo refuses a number of steps outside 2-500, or no number,
// with the standard message, and stays open with the text.
TEST_F(GisTest, ProgressiveStepsOutsideTheirRangeAreRefusedWithAMessage) {
  const CGisProject::Analyses before = project().GetAnalyses();
  std::vector<std::string> messages;
  bool stayed_open = true;
  OnNextModal([&](Dialog* d) {
    ASSERT_NE(dynamic_cast<CProgressiveDlg*>(d), nullptr);
    for (const char* steps : {"0", "-3", "501", "", "tre"}) {
      d->SetItemText(3873, steps);
      const size_t boxes = hooks_.boxes().size();
      qobject_cast<QAbstractButton*>(d->Item(IDOK))->click();
      QApplication::processEvents();
      stayed_open = stayed_open && d->isVisible() && d->ItemText(3873) == steps;
      messages.push_back(hooks_.boxes().size() > boxes ? hooks_.boxes().back().text : "(none)");
    }
    d->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(Send(33186));
  EXPECT_TRUE(stayed_open);
  const std::string range = "Digitare un numero intero compreso tra 2 e 500.";
  EXPECT_EQ(messages, (std::vector<std::string>{range, range, range, "Digitare un numero intero.",
                                                "Digitare un numero intero."}));
  EXPECT_EQ(project().GetAnalyses().progressive_defaults, before.progressive_defaults);
}

// A set whose settings name a data file it lacks opens without a project
// and without a message.
class GisSettingsTest : public testing::AppFixture {};

TEST_F(GisSettingsTest, AMissingProjectFileLeavesTheProjectClosed) {
  const std::string ktr = CopySample("liechtenstein");
  IniFile ini(ktr);
  ASSERT_TRUE(ini.Load());
  ini.SetString("GIS", kGisProjectFileKey, "GIS/assente.tgd");
  ASSERT_TRUE(ini.Save());
  auto* doc = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(ktr));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->network_open());
  EXPECT_FALSE(doc->data().gis_topic().project().IsOpen);
  EXPECT_TRUE(hooks_.boxes().empty());
  EXPECT_FALSE(app_->main_window()->QueryCommandState(res::kCmdGeoAnalysis).enabled());
}

}  // namespace
}  // namespace tebin
