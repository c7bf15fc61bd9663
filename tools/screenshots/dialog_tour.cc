#include "tools/screenshots/dialog_tour.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>

#include "app/doc_data.h"
#include "app/kestrin_app.h"
#include "app/kestrin_doc.h"
#include "app/main_frame.h"
#include "tebin/core/ini_file.h"
#include "tebin/ui/controls.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/command_ids.h"
#include "view/ui/kestrin_view.h"

namespace tebin {

void ShowFirstRunNotices(bool shown) {
  const std::string profile = ApplicationProfilePath();
  const char* value = shown ? "1" : "0";
  WriteProfileString(profile, "Records", "DisplayFirstMessage", value);
  WriteProfileString(profile, "QUADRELLA", "DisplayMsg", value);
  WriteProfileString(profile, "TUTORIAL", "TutorialMode", value);
}

bool TourContext::UseSet(const std::string& name) {
  if (name == set_ && doc_) return true;
  if (doc_) {
    doc_->OnCloseDocument();
    doc_ = nullptr;
    QApplication::processEvents();
  }
  set_ = name;
  doc_ = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(copy_set_(name)));
  QApplication::processEvents();
  return doc_ != nullptr;
}

CKestrinView* TourContext::view() const {
  return doc_ && !doc_->views().empty() ? dynamic_cast<CKestrinView*>(doc_->views().front()) : nullptr;
}

bool TourContext::Send(int command) {
  const bool ran = app_->main_window()->SendCommand(command);
  QApplication::processEvents();
  return ran;
}

bool TourContext::ClickAt(int32_t lon, int32_t lat, bool shift) {
  CKestrinView* v = view();
  if (!v) return false;
  v->ScrollToPoint(lon, lat, -1, -1, true, true);
  QApplication::processEvents();
  WindowPoint p;
  if (!v->viewport().GeoToWindow(lon, lat, &p)) return false;
  QTest::mouseClick(v, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier, QPoint(p.x, p.y));
  QApplication::processEvents();
  return true;
}

namespace {

// The template's dialog whose window shows, or null.
Dialog* Shown(int template_id) {
  for (QWidget* w : QApplication::allWidgets()) {
    auto* d = dynamic_cast<Dialog*>(w);
    if (d && d->template_id() == template_id && d->window()->isVisible() && d->built()) return d;
  }
  return nullptr;
}

// Brings a page forward as a click on its tab does.
void ShowPage(Dialog* page) {
  if (page->isWindow()) return;
  QWidget* holder = page->parentWidget();
  for (QTabWidget* tabs : page->window()->findChildren<QTabWidget*>()) {
    const int index = tabs->indexOf(page);
    if (index >= 0) tabs->setCurrentIndex(index);
  }
  // TabControl has no meta-object of its own: findChildren cannot tell it apart.
  for (QWidget* w : holder->findChildren<QWidget*>()) {
    auto* tab = dynamic_cast<TabControl*>(w);
    if (!tab) continue;
    for (int i = 0; i < tab->count(); ++i)
      if (tab->PageAt(i) == page) tab->tab_bar()->setCurrentIndex(i);
  }
  QApplication::processEvents();
}

// A page not built yet shows once its tab is chosen: as a person looking for
// it does, chooses the next tab of each tab row in the open dialogs (not the
// main window's), once round each row.
void StepTabs(QWidget* main_window, std::map<QTabBar*, int>* stepped) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window == main_window || !window->isVisible()) continue;
    for (QTabBar* bar : window->findChildren<QTabBar*>()) {
      if (!bar->isVisible() || bar->count() < 2) continue;
      int& steps = (*stepped)[bar];
      if (steps >= bar->count()) continue;
      ++steps;
      bar->setCurrentIndex((bar->currentIndex() + 1) % bar->count());
    }
  }
}

bool IsRunningModal(QWidget* window) { return window->isModal() && QApplication::activeModalWidget() == window; }

void Close(QWidget* window) {
  if (auto* d = dynamic_cast<Dialog*>(window); d && d->isModal()) d->EndDialog(IDCANCEL);
  else window->hide();
  QApplication::processEvents();
}

}  // namespace

void WhenShown(int template_id, std::function<void(Dialog*)> act) {
  auto* poll = new QTimer();
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, template_id, act = std::move(act)] {
    for (QWidget* w : QApplication::allWidgets()) {
      auto* d = dynamic_cast<Dialog*>(w);
      if (!d || d->template_id() != template_id || !d->isVisible()) continue;
      if (d->window()->isModal() && QApplication::activeModalWidget() != d->window()) return;
      poll->stop();
      poll->deleteLater();
      act(d);
      return;
    }
  });
  poll->start();
}

int TourCommonDialogs::File(FileDialogRequest&) { return IDCANCEL; }
int TourCommonDialogs::Color(uint32_t&, QWidget*) { return IDCANCEL; }
int TourCommonDialogs::Font(QFont&, QWidget*) { return IDCANCEL; }
int TourCommonDialogs::Print(PrintDialogRequest&) { return IDCANCEL; }
int TourCommonDialogs::PageSetup(QPrinter&, QWidget*) { return IDCANCEL; }
int TourCommonDialogs::Folder(std::string&, const std::string&, QWidget*) { return IDCANCEL; }

bool VisitDialog(TourContext& context, const DialogVisit& visit, const std::function<void(QWidget*)>& look,
                 std::string* why) {
  context.DropKept();
  if (visit.set && !context.UseSet(visit.set)) {
    *why = std::string("the sample set ") + visit.set + " does not open";
    return false;
  }
  bool seen = false;
  bool looking = false;
  auto act = [&](Dialog* shown) {
    seen = looking = true;
    ShowPage(shown);
    // A page is looked at with the dialog or sheet that holds it, a bar
    // alone; a hidden owner (a chooser lending its sub-dialog) is not looked at.
    QWidget* target = shown;
    for (QWidget* w = shown->parentWidget(); w; w = w->parentWidget())
      if (dynamic_cast<Dialog*>(w) && w->isVisible()) target = w;
    look(target);
    if (target->isWindow()) Close(target);
    looking = false;
  };
  // A modal dialog runs inside the opening call: it is looked at from the event loop.
  QElapsedTimer clock;
  clock.start();
  std::map<QTabBar*, int> stepped;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (looking) return;
    if (clock.elapsed() > 15000) {
      // Something else runs modally and waits for a person: it is refused.
      if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
      return;
    }
    if (seen) {
      // Whatever the opening still runs modally (the owner of a dialog
      // looked at) closes, so that the opening returns.
      if (auto* owner = dynamic_cast<Dialog*>(QApplication::activeModalWidget())) owner->EndDialog(IDCANCEL);
      return;
    }
    Dialog* shown = Shown(visit.template_id);
    if (!shown && clock.elapsed() > 300) StepTabs(context.app().main_window(), &stepped);
    if (!shown || (shown->window()->isModal() && !IsRunningModal(shown->window()))) return;
    act(shown);
  });
  poll.start();
  visit.open(context);
  // A modeless one shows by the time the opening returns, or soon after; a
  // modal one may still start from the event loop.
  clock.restart();
  while (!seen && clock.elapsed() < 10000) QTest::qWait(10);
  poll.stop();
  if (!seen) {
    *why = "template " + std::to_string(visit.template_id) + " did not show; windows shown:";
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) *why += std::string(" ") + w->metaObject()->className() + " \"" + w->windowTitle().toStdString() + "\"";
  }
  return seen;
}

}  // namespace tebin
