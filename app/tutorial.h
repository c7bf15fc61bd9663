// Tutorial mode: the program explains a tool or a situation the first time
// the user meets it, with a hint in a small window. Callers all over the
// program ask for hint n with ShowTutorial(n).
//
// Files: the hints of the language in force ("tutorial.ita" or
// "tutorial.eng" of the resources, the English one in the English module)
// and the marks "again.tut" in the per-user folder beside the application
// profile. Profile key: [TUTORIAL] TutorialMode (default 1).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QPointer>

#include "tebin/ui/dialog.h"
#include "app/tutorial_hints.h"

namespace tebin {

class Tutorial;

// The hint window, dialog 165: the hint, "show again" (1068) and "switch
// tutorial mode off" (1069). It stays open beside the window it explains;
// hints asked for while it shows follow once it closes.
class CTutorialDlg : public Dialog {
 public:
  CTutorialDlg(Tutorial* tutorial, QWidget* parent);
  // Closed with the window that owns it: the hint counts as closed.
  ~CTutorialDlg() override;
  // Puts the tutorial's current hint in and shows the window.
  void ShowHint();
  // After a language switch: a shown window takes the words of the language
  // in force and the current hint text, keeping its boxes as they are; a
  // hidden one is built again when it next shows.
  void FollowLanguage();

 protected:
  // "Continua", the close box and Escape all close the hint the same way.
  void OnOK() override;
  void OnCancel() override;

 private:
  void PlaceBesideOwner();
  // Builds the window when it has no controls yet or has those of another
  // language; false when its template is missing.
  bool BuildInCurrentLanguage();

  Tutorial* tutorial_;
  int built_language_ = 0;
};

class Tutorial {
 public:
  // Shows a hint: (hint number, its text). The default opens CTutorialDlg.
  using Presenter = std::function<void(int hint, const std::string& text)>;

  Tutorial();
  // Writes the marks when the mode is on and they changed.
  ~Tutorial();
  Tutorial(const Tutorial&) = delete;
  Tutorial& operator=(const Tutorial&) = delete;

  // 1 on, 0 off. Callers that count events before asking read it.
  int mode() const { return mode_; }
  void set_mode(int mode) { mode_ = mode ? 1 : 0; }

  // Reads TutorialMode; when on, loads the hints of `language` and the
  // marks. 1 when the mode is on and the hints loaded, else 0 (mode off).
  int Start(int language);
  // (Re)loads the hints of `language`; 0 when the mode is off or the file is
  // missing. The marks stay.
  int LoadMessages(int language);
  // After a language switch: the hints of `language`, and an open hint
  // window in it.
  void OnLanguageChanged(int language);
  // Deletes the marks file and clears the marks.
  void Reset();
  // Shows hint n when the mode is on, the hints are loaded, n is a hint and
  // its mark is not 1. The hint window opens beside `asker`, the window the
  // hint explains, while that shows (null: the main window).
  void ShowTutorial(int n, QWidget* asker = nullptr);

  // What the hint window does.
  void FlipCurrentMark() { hints_.FlipMark(current_hint_); }
  // Flips the mode and writes it into the profile at once.
  void ToggleMode();
  // "Continua": resets when the mode is now off (and drops the hints that
  // wait), else shows the next hint that waits.
  void OnContinue();

  int current_hint() const { return current_hint_; }
  const std::string& hint_text() const { return hint_text_; }
  const TutorialHints& hints() const { return hints_; }
  const std::string& marks_path() const { return marks_path_; }

  void set_presenter(Presenter presenter) { presenter_ = std::move(presenter); }
  // The hint window when one was opened and still exists.
  CTutorialDlg* window() const { return window_.data(); }

  // The marks file of the user: the profile's folder + "again.tut".
  static std::string DefaultMarksPath();

 private:
  // The hints of `language`, whatever the mode; 0 when the file is missing.
  int ReadMessages(int language);
  void Present(int n, QWidget* asker);
  void OpenWindow(QWidget* asker);

  int mode_ = 1;
  std::string marks_path_;
  std::string hint_text_;
  int current_hint_ = 0;
  TutorialHints hints_;
  Presenter presenter_;
  QPointer<CTutorialDlg> window_;
  // Hints asked for while the window shows, in order, with their askers.
  struct Waiting {
    int hint;
    QPointer<QWidget> asker;
  };
  std::deque<Waiting> waiting_;
  // Context of the deferred showing of a waiting hint: gone with the tutorial.
  QObject guard_;
};

}  // namespace tebin
