// What a person sees: the program with the Monaco set open and its network
// drawn, its lateral bar with the overview beside the tool bar's pictures,
// the Liechtenstein set with a route and its itinerary, the gallery of every
// dialog and print preview page, and an owner-drawn combo box with its list
// dropped down. Saves a picture of the screen after each. Runs on private
// copies of the built sample sets.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QThread>

#include "app/doc_data.h"
#include "app/doc_route_topic.h"
#include "app/frame_lateral_topic.h"
#include "app/image_services.h"
#include "app/kestrin_app.h"
#include "app/kestrin_doc.h"
#include "app/main_frame.h"
#include "app/map_view_factory.h"
#include "route/ui/report_frame.h"
#include "tools/screenshots/dialog_tour.h"
#include "tools/screenshots/gallery.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/qt_hooks.h"
#include "tebin/ui/resources.h"
#include "tebin/ui/window.h"
#include "view/ui/kestrin_view.h"
#include "foundation/ui/xcombo_box.h"
#include "foundation/ui/xcombo_messages.h"
#include "tebin/res/command_ids.h"

namespace tebin {
namespace {

namespace fs = std::filesystem;

class NameBox : public XComboBox {
 public:
  explicit NameBox(std::vector<std::string> names) : names_(std::move(names)) {}
  std::string GetItemText(int index, ComboColor*) override { return names_[static_cast<size_t>(index)]; }

 private:
  std::vector<std::string> names_;
};

void Settle() {
  for (int i = 0; i < 30; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(25);
  }
}

bool SaveScreen(const QString& path) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return false;
  const bool ok = screen->grabWindow(0).save(path, "PNG");
  std::printf("%s %s\n", ok ? "saved" : "could not save", path.toLocal8Bit().constData());
  return ok;
}

// A private copy of a built sample set: opening a set writes into it.
std::string CopySet(const std::string& samples, const std::string& work, const std::string& name) {
  const fs::path to = fs::path(work) / name;
  fs::remove_all(to);
  fs::copy(fs::path(samples) / name, to, fs::copy_options::recursive);
  return (to / (name + ".ktr")).string();
}

void Click(CMainFrame& frame, CKestrinView* view, int tool, GeoPoint at) {
  frame.SendCommand(tool);
  WindowPoint p;
  if (!view->viewport().GeoToWindow(at.lon, at.lat, &p)) return;
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(p.x, p.y));
  Settle();
}

bool ShowSets(CKestrinApp& app, const std::string& samples, const std::string& work, const QString& outdir) {
  bool ok = true;
  CMainFrame& frame = *app.main_window();
  frame.setGeometry(0, 0, 1280, 1000);
  Settle();
  Document* monaco = app.OpenDocumentFile(CopySet(samples, work, "monaco"));
  Settle();
  ok = monaco && SaveScreen(outdir + "/monaco.png") && ok;
  // The lateral bar with the set's overview, beside the tool bar's pictures.
  frame.lateral().Show();
  Settle();
  ok = SaveScreen(outdir + "/lateral_bar.png") && ok;
  frame.lateral().Hide();

  auto* doc = dynamic_cast<CKestrinDoc*>(app.OpenDocumentFile(CopySet(samples, work, "liechtenstein")));
  Settle();
  ok = doc && SaveScreen(outdir + "/liechtenstein.png") && ok;
  if (!doc || doc->views().empty()) return false;

  // Sample route 1, across the country: Balzers to Ruggell.
  auto* view = dynamic_cast<CKestrinView*>(doc->views().front());
  const GeoPoint start{34200538, 169439800};
  const GeoPoint end{34292017, 170063501};
  // At 1:100.000 the whole route fits the window.
  view->ZoomAt(100000.0, view->width() / 2, view->height() / 2, false);
  view->ScrollToPoint((start.lon + end.lon) / 2, (start.lat + end.lat) / 2, -1, -1, true, true);
  Settle();
  Click(frame, view, 32792, start);
  Click(frame, view, 32793, end);
  frame.SendCommand(res::kCmdFindRoute);  // Percorsi > Trova
  Settle();
  frame.SendCommand(res::kCmdAnalyse);  // Percorsi > Analizza...
  if (CReport* report = doc->data().route()->itinerary_report()) {
    report->setGeometry(760, 300, 500, 560);
    report->show();
    report->raise();
  }
  Settle();
  return SaveScreen(outdir + "/liechtenstein_route.png") && ok;
}

int Run(int argc, char** argv) {
  QApplication qt_app(argc, argv);
  const QString outdir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  const std::string samples = argc > 2 ? argv[2] : "sample";
  const std::string work = (fs::path(outdir.toStdString()) / "sets").string();
  fs::create_directories(work);
  Resources resources(Resources::DefaultFolder());
  SetCurrentResources(&resources);
  StringTable strings;
  resources.LoadStrings(&strings);
  SetCurrentStringTable(&strings);

  // No start-up notices or tutorial hints over the pictures.
  ShowFirstRunNotices(false);

  bool ok = true;
  {
    ImageServices image_services;
    CKestrinApp app(&strings, MakeMapView);
    app.InitInstance();
    QtUiHooks hooks(app.main_window()->status_bar());
    UiHooks* previous = SetUiHooks(&hooks);
    Settle();
    ok = SaveScreen(outdir + "/main_window.png") && ok;
    ok = ShowSets(app, samples, work, outdir) && ok;
    SetUiHooks(previous);
  }
  {
    // A fresh program for the gallery, with none of the sets above open and
    // its first-run notices, which the tour looks at too.
    ShowFirstRunNotices(true);
    ImageServices image_services;
    CKestrinApp app(&strings, MakeMapView);
    app.InitInstance();
    app.main_window()->setGeometry(0, 0, 1280, 1000);
    const QString gallery = outdir + "/gallery";
    fs::create_directories(gallery.toStdString());
    ok = SaveGallery(app, samples, work, gallery) && ok;
  }
  {
    std::vector<std::string> names;
    for (const char* a : {"Via", "Viale", "Piazza", "Corso", "Largo"}) {
      for (const char* b : {"Roma", "Garibaldi", "Mazzini", "Cavour", "Dante", "Verdi", "Marconi"}) {
        names.push_back(std::string(a) + " " + b);
      }
    }
    std::sort(names.begin(), names.end());
    Window host;
    host.widget()->setWindowTitle(QStringLiteral("XComboBox"));
    host.widget()->resize(320, 260);
    host.widget()->move(300, 200);
    NameBox box(names);
    box.Create(QRect(20, 20, 260, 200), host.widget(), 3203);
    box.SetCount(static_cast<int>(names.size()));
    host.widget()->show();
    Settle();
    box.SendMessage(XCM_SHOWDROPDOWN, 1, 0);
    Settle();
    ok = SaveScreen(outdir + "/combo_dropped.png") && ok;
  }
  fs::remove_all(work);
  SetCurrentStringTable(nullptr);
  SetCurrentResources(nullptr);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace tebin

int main(int argc, char** argv) { return tebin::Run(argc, argv); }
