/*
 * Goes through each stop of the dialog tour and saves what its dialog shows as a PNG, then opens
 * the print previews of the map and of the itinerary and saves them page by page. While it runs,
 * hooks of its own answer message boxes and common dialogs; they go in before the tour context is
 * made and the earlier ones come back after it is gone. A picture that fails is printed to the
 * console and the walk goes on to the next.
 */
#include "tools/screenshots/gallery.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPrintPreviewWidget>
#include <QTest>
#include <QTimer>

#include "app/doc_data.h"
#include "app/doc_route_topic.h"
#include "app/kestrin_app.h"
#include "app/kestrin_doc.h"
#include "route/ui/itinerary_table.h"
#include "route/ui/report_frame.h"
#include "tebin/core/hooks.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/ui/dialog.h"
#include "tools/screenshots/dialog_tour.h"

namespace tebin {
namespace {

namespace fs = std::filesystem;

// Message boxes get the answers a stop queued, else the cautious one: no
// box waits for a person.
class AnsweringHooks : public UiHooks {
 public:
  // Answers are handed out in the order queued, one for each box. One that no box has taken stays
  // for the next box.
  void Queue(int answer) { answers_.push_back(answer); }
  int MessageBox(const std::string&, const std::string&, uint32_t flags) override {
    if (answers_.empty()) return DefaultAnswer(flags);
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

 private:
  std::deque<int> answers_;
};

bool Save(QWidget* window, const QString& path) {
  const bool ok = window->grab().save(path, "PNG");
  std::printf("%s %s\n", ok ? "saved" : "could not save", path.toLocal8Bit().constData());
  return ok;
}

// Runs `open`; the print preview it runs modally has each of its pages
// saved as "<stem>_<page>.png", then closes. The number of pages saved.
int SavePreviewPages(const QString& stem, const std::function<void()>& open) {
  int saved = 0;
  // Set on the first tick that finds the preview. The waits below run the event loop, so the timer
  // fires again while pages are being saved, and this flag makes those ticks return at once.
  bool done = false;
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    auto* preview = dialog ? dialog->findChild<QPrintPreviewWidget*>() : nullptr;
    if (done || !preview) return;
    done = true;
    QTest::qWait(300);
    for (int page = 1; page <= preview->pageCount(); ++page) {
      preview->setCurrentPage(page);
      QTest::qWait(150);
      // Save gives a bool, so a page that could not be written adds 0 to the count.
      saved += Save(dialog, stem + "_" + QString::number(page) + ".png");
    }
    dialog->reject();
  });
  // The timer must run before open() is called: a modal preview holds open() in its own event
  // loop, and only a tick inside that loop can save the pages and close it.
  poll.start();
  open();
  while (!done && clock.elapsed() < 10000) QTest::qWait(20);
  if (!done) std::printf("no print preview for %s\n", stem.toLocal8Bit().constData());
  return saved;
}

bool SavePreviews(TourContext& context, const QString& folder) {
  if (!context.UseSet("liechtenstein")) return false;
  bool ok = true;
  // The map as the view shows it, through the print parameters' OK.
  WhenShown(res::kDlgPrintParams, [](Dialog* d) {
    if (auto* button = qobject_cast<QAbstractButton*>(d->Item(IDOK))) button->click();
  });
  // The call stands left of the && so that it runs whatever ok holds already; the same order is
  // kept below.
  ok = SavePreviewPages(folder + "/preview_map", [&] { context.Send(res::kCmdFilePrintPreview); }) > 0 && ok;

  // The itinerary is made from a found route, so the route comes before the analyse command.
  FindSampleRoute(context);
  context.Send(res::kCmdAnalyse);
  CReport* report = context.doc()->data().route()->itinerary_report();
  if (!report) return false;
  report->options().type = kPrintNormal;
  ok = SavePreviewPages(folder + "/preview_itinerary", [report] { report->OnPreview(); }) > 0 && ok;
  report->options().type = kPrintWindow;
  ok = SavePreviewPages(folder + "/preview_window", [report] { report->OnPreview(); }) > 0 && ok;
  // The type stays in the report's options after the preview, so it is set back.
  report->options().type = kPrintNormal;
  return ok;
}

}  // namespace

bool SaveGallery(CKestrinApp& app, const std::string& samples, const std::string& work, const QString& folder) {
  AnsweringHooks hooks;
  UiHooks* previous_hooks = SetUiHooks(&hooks);
  TourCommonDialogs cancel;
  CommonDialogHooks* previous_dialogs = SetCommonDialogHooks(&cancel);
  bool ok = true;
  {
    // Each set is worked on in a copy, and the copy of an earlier run is deleted first so that its
    // changes do not carry over. For "monaco" the folder is tour_monaco under the work folder, and
    // monaco.ktr in it is the path returned.
    TourContext context(&app, [&](const std::string& name) {
      const fs::path to = fs::path(work) / ("tour_" + name);
      fs::remove_all(to);
      fs::copy(fs::path(samples) / name, to, fs::copy_options::recursive);
      return (to / (name + ".ktr")).string();
    });
    context.SetAnswerQueue([&hooks](int answer) { hooks.Queue(answer); });
    for (const DialogVisit& visit : DialogTour()) {
      std::string why;
      const QString path = folder + "/dialog_" + QString::number(visit.template_id) + ".png";
      if (!VisitDialog(context, visit, [&](QWidget* window) { ok = Save(window, path) && ok; }, &why)) {
        std::printf("%s\n", why.c_str());
        ok = false;
      }
    }
    ok = SavePreviews(context, folder) && ok;
  }
  SetCommonDialogHooks(previous_dialogs);
  SetUiHooks(previous_hooks);
  return ok;
}

}  // namespace tebin
