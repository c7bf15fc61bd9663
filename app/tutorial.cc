#include "app/tutorial.h"

#include <algorithm>

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include "app/current_objects.h"
#include "app/main_frame.h"
#include "tebin/core/cp1252.h"
#include "foundation/util/file_texts.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/ui/resources.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/control_ids.h"

namespace tebin {
namespace {


// The hint file of a language, from the resources (the English one comes
// with the English module); "" when missing.
std::string MessageFilePath(int language) {
  const std::string name =
      language == kLanguageEnglish ? "english/tutorial/tutorial.eng" : "tutorial/tutorial.ita";
  const std::string path = ResolvePath(CurrentResources().folder() + name);
  return Env::Default()->FileExists(path) ? path : std::string();
}

}  // namespace

CTutorialDlg::CTutorialDlg(Tutorial* tutorial, QWidget* parent) : Dialog(res::kDlgTutorial, parent), tutorial_(tutorial) {
  BindCommand(res::kCtlIdShowAgain, [this] { tutorial_->FlipCurrentMark(); });
  BindCommand(res::kCtlIdSwitchOff, [this] { tutorial_->ToggleMode(); });
}

CTutorialDlg::~CTutorialDlg() {
  if (isVisible()) tutorial_->OnContinue();
}

bool CTutorialDlg::BuildInCurrentLanguage() {
  const int language = CurrentResources().language();
  if (built() && built_language_ == language) return true;
  if (!Create(parentWidget())) return false;
  built_language_ = language;
  return true;
}

void CTutorialDlg::ShowHint() {
  if (!BuildInCurrentLanguage()) return;
  SetItemText(res::kCtlIdText, tutorial_->hint_text());
  CheckButton(res::kCtlIdShowAgain, 1);
  CheckButton(res::kCtlIdSwitchOff, 0);
  PlaceBesideOwner();
  show();
  raise();
}

void CTutorialDlg::FollowLanguage() {
  if (!isVisible()) return;
  const int show_again = IsButtonChecked(res::kCtlIdShowAgain);
  const int switch_off = IsButtonChecked(res::kCtlIdSwitchOff);
  const QPoint at = pos();
  // Controls built into a shown window stay hidden, and Create's show()
  // does nothing for a window already shown: hidden first, the window
  // shows them with it.
  hide();
  if (!BuildInCurrentLanguage()) {
    show();
    return;
  }
  SetItemText(res::kCtlIdText, tutorial_->hint_text());
  CheckButton(res::kCtlIdShowAgain, show_again);
  CheckButton(res::kCtlIdSwitchOff, switch_off);
  move(at);
  show();
}

void CTutorialDlg::PlaceBesideOwner() {
  // A dialog's hint goes beside it, so that both can be read; the main
  // window's hint stays where the dialog opens it.
  QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  if (owner == nullptr || owner == GetGlobalObject(kSlotMainFrame) || owner->screen() == nullptr) return;
  const QRect screen = owner->screen()->availableGeometry();
  const QRect beside = owner->frameGeometry();
  const QSize size = frameGeometry().size();
  constexpr int kGap = 8;
  int x = beside.right() + 1 + kGap;
  if (x + size.width() > screen.right() + 1) x = beside.left() - kGap - size.width();
  x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
  const int y = std::clamp(beside.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
  move(x, y);
}

void CTutorialDlg::OnOK() {
  tutorial_->OnContinue();
  Dialog::OnOK();
}

void CTutorialDlg::OnCancel() {
  tutorial_->OnContinue();
  Dialog::OnCancel();
}

Tutorial::Tutorial() = default;

Tutorial::~Tutorial() {
  if (mode_ && hints_.marks_changed() && !marks_path_.empty()) {
    Env::Default()->CreateDir(FolderOf(marks_path_));
    hints_.SaveMarks(marks_path_);
  }
  delete window_.data();
}

std::string Tutorial::DefaultMarksPath() {
  // Beside the profile; with no profile kept, no marks are kept either.
  const std::string profile = ApplicationProfilePath();
  return profile.empty() ? std::string() : JoinPath(FolderOf(profile), "again.tut");
}

int Tutorial::Start(int language) {
  mode_ = ReadProfileInt(ApplicationProfilePath(), "TUTORIAL", "TutorialMode", 1) ? 1 : 0;
  if (!mode_) return 0;
  if (!LoadMessages(language)) {
    mode_ = 0;
    return 0;
  }
  marks_path_ = DefaultMarksPath();
  hints_.LoadMarks(marks_path_);
  return 1;
}

int Tutorial::LoadMessages(int language) {
  if (!mode_) return 0;
  return ReadMessages(language);
}

int Tutorial::ReadMessages(int language) {
  const std::string path = MessageFilePath(language);
  std::string utf8;
  if (path.empty() || !Env::Default()->ReadFileToString(path, &utf8)) return 0;
  hints_.SetMessages(Utf8ToCp1252(utf8));
  return 1;
}

void Tutorial::OnLanguageChanged(int language) {
  // Read whatever the mode: it may be off only for now (switched off in a
  // hint still open, which can switch it on again), and every hint shown
  // after that speaks the language in force. Hints never loaded (the mode
  // off from the start) wait for Start. A hint the new language lacks keeps
  // the text it shows.
  if (hints_.loaded() && ReadMessages(language) && current_hint_ < hints_.message_count())
    hint_text_ = hints_.Line(current_hint_);
  if (window_) window_->FollowLanguage();
}

void Tutorial::Reset() {
  if (hints_.mark_count() == 0 || marks_path_.empty()) return;
  DeleteFileIfExists(marks_path_);
  hints_.ClearMarks();
}

void Tutorial::ShowTutorial(int n, QWidget* asker) {
  if (!mode_ || !hints_.Showable(n)) return;
  if (!presenter_ && window_ && window_->isVisible()) {
    waiting_.push_back({n, asker});
    return;
  }
  Present(n, asker);
}

void Tutorial::Present(int n, QWidget* asker) {
  current_hint_ = n;
  hint_text_ = hints_.Line(n);
  if (presenter_)
    presenter_(n, hint_text_);
  else
    OpenWindow(asker);
}

void Tutorial::ToggleMode() {
  mode_ = mode_ ? 0 : 1;
  if (!WriteProfileString(ApplicationProfilePath(), "TUTORIAL", "TutorialMode", std::to_string(mode_)))
    ShowMessageBox(SettingsNotSavedText(ApplicationProfilePath()), MB_OK | MB_ICONEXCLAMATION);
}

void Tutorial::OnContinue() {
  if (!mode_) {
    Reset();
    waiting_.clear();
    return;
  }
  // The next hint once this window has closed.
  QTimer::singleShot(0, &guard_, [this] {
    while (!waiting_.empty() && !(window_ && window_->isVisible())) {
      const Waiting next = waiting_.front();
      waiting_.pop_front();
      if (mode_ && hints_.Showable(next.hint)) {
        Present(next.hint, next.asker);
        return;
      }
    }
  });
}

void Tutorial::OpenWindow(QWidget* asker) {
  // A modal dialog open now takes the clicks of every window but its own:
  // the hint that explains it opens as one of its windows. A modeless
  // window's hint is one of that window's, so that it stands beside it.
  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr && asker != nullptr && asker->window()->isVisible()) owner = asker->window();
  if (owner == nullptr) owner = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame));
  if (window_ && window_->parentWidget() != owner) {
    window_->deleteLater();
    window_ = nullptr;
  }
  if (!window_) window_ = new CTutorialDlg(this, owner);
  window_->ShowHint();
}

}  // namespace tebin
