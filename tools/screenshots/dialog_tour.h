// Every dialog template of res/dialogs and how the program opens it: the
// command a person chooses (with the map set it needs and what has to be
// picked first), or for a page the dialog and tab that show it. The layout
// test and the gallery walk the same tour, so a dialog is looked at as the
// program shows it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "tebin/ui/common_dialogs.h"

namespace tebin {

class CKestrinApp;
class CKestrinDoc;
class CKestrinView;
class Dialog;

// What a visit works with: the running application and, once a visit asked
// for one, the open sample set.
class TourContext {
 public:
  // `copy_set` makes a private copy of the named built sample set and
  // returns its ".ktr" path.
  TourContext(CKestrinApp* app, std::function<std::string(const std::string&)> copy_set)
      : app_(app), copy_set_(std::move(copy_set)) {}

  CKestrinApp& app() const { return *app_; }
  // Opens the named sample set (once; the other one is closed first).
  bool UseSet(const std::string& name);
  CKestrinDoc* doc() const { return doc_; }
  CKestrinView* view() const;

  // Runs a command of the main frame and lets the event loop run.
  bool Send(int command);
  // Clicks the map view at a geographic point (the network's units),
  // scrolling it into view first.
  bool ClickAt(int32_t lon, int32_t lat, bool shift = false);
  // The answer the next message box gets (the caller's hooks give it).
  void QueueAnswer(int answer) const {
    if (queue_answer_) queue_answer_(answer);
  }
  void SetAnswerQueue(std::function<void(int)> queue) { queue_answer_ = std::move(queue); }
  // Keeps a window made for a visit until the next visit starts.
  void Keep(std::unique_ptr<QWidget> window) { kept_.push_back(std::move(window)); }
  void DropKept() { kept_.clear(); }

 private:
  CKestrinApp* app_;
  std::function<std::string(const std::string&)> copy_set_;
  std::string set_;
  CKestrinDoc* doc_ = nullptr;
  std::function<void(int)> queue_answer_;
  std::vector<std::unique_ptr<QWidget>> kept_;
};

struct DialogVisit {
  int template_id;  // the template looked at: a dialog, a bar or a page
  const char* set;  // the sample set it needs, or null
  std::function<void(TourContext&)> open;  // opens it as a person does
};

// Turns on or off, in the profile in force, the notices and tutorial hints
// the program shows by itself on a first run (off, they neither cover nor
// hold up what is looked at).
void ShowFirstRunNotices(bool shown);

// The tour, in template order.
const std::vector<DialogVisit>& DialogTour();
// Finds the route across the open Liechtenstein set, Balzers to Ruggell.
void FindSampleRoute(TourContext& context);

// The platform's file, folder, print and colour dialogs, cancelled: the
// tour looks at the program's own.
class TourCommonDialogs : public CommonDialogHooks {
 public:
  int File(FileDialogRequest& request) override;
  int Color(uint32_t& colour, QWidget* parent) override;
  int Font(QFont& font, QWidget* parent) override;
  int Print(PrintDialogRequest& request) override;
  int PageSetup(QPrinter& printer, QWidget* parent) override;
  int Folder(std::string& folder, const std::string& title, QWidget* parent) override;
};

// Runs `act` once on the dialog of `template_id` when it shows (and, if it
// is modal, runs), from the event loop.
void WhenShown(int template_id, std::function<void(Dialog*)> act);

// Runs `visit.open` and, once the template shows (a page through the tab
// that carries it, a modal dialog once it runs), calls `look` on the window
// that holds it; then closes that window. False with *why when the
// template never showed.
bool VisitDialog(TourContext& context, const DialogVisit& visit, const std::function<void(QWidget* window)>& look,
                 std::string* why);

}  // namespace tebin
