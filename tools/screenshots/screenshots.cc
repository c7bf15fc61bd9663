// Shows the main window, then a combo box over generated names with its list
// dropped down, and saves a picture of the screen after each.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include "main_frame.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/resources.h"
#include "tebin/ui/window.h"
#include "ui/xcombo_box.h"
#include "ui/xcombo_messages.h"

namespace tebin {
namespace {

class NameBox : public XComboBox {
 public:
  explicit NameBox(std::vector<std::string> names) : names_(std::move(names)) {}
  std::string GetItemText(int index, ComboColor*) override { return names_[static_cast<size_t>(index)]; }

 private:
  std::vector<std::string> names_;
};

void Settle() {
  for (int i = 0; i < 20; ++i) {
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

int Run(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString outdir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  Resources resources(Resources::DefaultFolder());
  SetCurrentResources(&resources);
  StringTable strings;
  resources.LoadStrings(&strings);
  SetCurrentStringTable(&strings);

  bool ok = true;
  {
    CMainFrame frame;
    frame.resize(1000, 700);
    frame.move(20, 20);
    frame.show();
    Settle();
    ok = SaveScreen(outdir + "/main_window.png") && ok;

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
  SetCurrentStringTable(nullptr);
  SetCurrentResources(nullptr);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace tebin

int main(int argc, char** argv) { return tebin::Run(argc, argv); }
