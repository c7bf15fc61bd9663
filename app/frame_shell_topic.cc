#include "app/frame_shell_topic.h"

#include <QEvent>
#include <QProcess>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "app/about_dlg.h"
#include "app/config_dlg.h"
#include "app/current_objects.h"
#include "app/demo_driver.h"
#include "app/kestrin_doc.h"
#include "app/main_frame.h"
#include "app/notice_dlgs.h"
#include "app/screen_capture.h"
#include "foundation/util/file_texts.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/tutorial_hook.h"
#include "tebin/ui/window.h"
#include "view/ui/kestrin_view.h"
#include "foundation/util/path_utils.h"

namespace tebin {
namespace {

// Keeps a notice at the centre of the main window while that window changes
// its size or place, as it does when the window manager brings it to its
// stored state after the first paint, until the person moves the notice.
class CentreOverOwner final : public QObject {
 public:
  CentreOverOwner(QWidget* notice, QWidget* owner) : QObject(notice), notice_(notice), owner_(owner) {
    placed_ = notice->pos();
    owner->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != owner_ || (event->type() != QEvent::Resize && event->type() != QEvent::Move)) return false;
    // The window manager shifts a notice by its frame when it maps it; a
    // notice moved further was moved by hand, and stays there.
    const QMargins frame = notice_->windowHandle() ? notice_->windowHandle()->frameMargins() : QMargins();
    const QPoint shift = notice_->pos() - placed_;
    if (std::abs(shift.x()) > frame.left() + frame.right() || std::abs(shift.y()) > frame.top() + frame.bottom()) {
      owner_->removeEventFilter(this);
      return false;
    }
    QRect place(QPoint(0, 0), notice_->frameGeometry().size());
    place.moveCenter(owner_->frameGeometry().center());
    if (QScreen* screen = owner_->screen()) {
      const QRect room = screen->availableGeometry();
      place.moveLeft(std::max(room.left(), std::min(place.left(), room.right() - place.width() + 1)));
      place.moveTop(std::max(room.top(), std::min(place.top(), room.bottom() - place.height() + 1)));
    }
    notice_->move(place.topLeft());
    placed_ = notice_->pos();
    return false;
  }

 private:
  QWidget* notice_;
  QWidget* owner_;
  QPoint placed_;
};

// Shows a modeless notice of the main frame and runs `closed` with it when
// the user closes it; the notice deletes itself afterwards.
template <class D>
void ShowNotice(CMainFrame* frame, std::function<void(D&)> closed) {
  auto* dialog = new D(frame);
  QObject::connect(dialog, &QDialog::finished, frame, [dialog, closed](int) {
    if (closed) closed(*dialog);
    dialog->deleteLater();
  });
  if (!dialog->Create(frame)) {
    delete dialog;
    return;
  }
  new CentreOverOwner(dialog, frame);
}

// The start-up program "tdemo/demo" under `folder`, when it is there.
bool StartProgramIn(const std::string& folder) {
  const std::string program = ResolvePath(JoinPath(folder, "tdemo/demo"));
  if (folder.empty() || !Env::Default()->FileExists(program)) return false;
  QProcess process;
  process.setProgram(ToQString(program));
  // This program ignores SIGXFSZ; the one started gets its default back.
  process.setChildProcessModifier([] { ::signal(SIGXFSZ, SIG_DFL); });
  return process.startDetached();
}

}  // namespace

FrameShellTopic::FrameShellTopic() = default;
FrameShellTopic::~FrameShellTopic() {
  SetCtrlDoubleClickHook(nullptr);
  SetTutorialHook(nullptr);
}

void FrameShellTopic::Bind(CMainFrame* frame) {
  frame_ = frame;
  demo_ = std::make_unique<CDemoDriver>(frame);
  tutorial_.Start(frame->language());
  SetCtrlDoubleClickHook([](QWidget* window) { RunScreenCapture(window); });
  // Every window's hint comes here; the mode decides whether it shows.
  SetTutorialHook([this](int hint, QWidget* asker) {
    if (tutorial_mode()) ShowTutorial(hint, asker);
  });

  frame->OnCommand(kCmdPreferences, [this] { RunConfiguration(); });
  frame->OnCommand(ID_APP_ABOUT, [this] { RunAbout(); });
  frame->OnCommand(kCmdAuthors, [this] {
    CAuthorsDlg dialog(frame_);
    dialog.DoModal();
  });
  frame->OnCommand(kCmdCollaboration, [this] {
    CCollaborationDlg dialog(frame_);
    dialog.DoModal();
  });
  frame->OnCommand(kCmdPromotion, [this] {
    CPromotionDlg dialog(frame_);
    dialog.DoModal();
  });
  frame->OnCommand(kCmdDemoProgram, [this] { StartDemoProgram(); });
  frame->OnCommand(kCmdDemoDriver, [this] { demo_->Start(); });
}

void FrameShellTopic::OnLanguageChanged() {
  if (frame_) tutorial_.OnLanguageChanged(frame_->language());
}

bool FrameShellTopic::OnFrameClosing() {
  demo_->Stop();
  return true;
}

void FrameShellTopic::RunConfiguration() {
  UpdateCurrentObjects();
  CKestrinDoc* document = Current().document;
  CConfigDlg dialog(document, frame_);
  if (document) dialog.saved() = document->config();
  const int tutorial_before = tutorial_.mode();
  if (dialog.DoModal() != IDOK) return;
  // The open set works with the values now in force.
  if (document) document->SetConfig(dialog.saved());
  const int tutorial_now = dialog.saved().tutorial_mode ? 1 : 0;
  if (tutorial_now != tutorial_before) {
    if (tutorial_now) {
      tutorial_.Start(frame_->language());
    } else {
      tutorial_.Reset();
    }
    tutorial_.set_mode(tutorial_now);
  }
  if (auto* view = dynamic_cast<CKestrinView*>(Current().view)) view->Invalidate();
}

void FrameShellTopic::RunAbout() {
  UpdateCurrentObjects();
  CKestrinDoc* document = Current().document;
  CAboutDlg dialog(document && document->map_set_open() ? document->map_set_path() : std::string(" "), frame_);
  dialog.DoModal();
}

void FrameShellTopic::StartDemoProgram() {
  std::string folder = ReadProfileString(ApplicationProfilePath(), "Paths", "DirOfCD", "").substr(0, 260);
  if (folder.empty()) folder = GetProgramFolder();
  if (StartProgramIn(folder)) return;
  if (const auto root = GetPathRoot(FromWindowsPath(folder))) StartProgramIn(*root);
}

void FrameShellTopic::ShowStartupNotices(bool tips) {
  const std::string profile = ApplicationProfilePath();
  if (tips && ReadProfileInt(profile, "Records", "DisplayFirstMessage", 1)) {
    ShowNotice<CStartTipsDlg>(frame_, [this, profile](CStartTipsDlg& dialog) {
      if (!WriteProfileString(profile, "Records", "DisplayFirstMessage", std::to_string(dialog.show_next_time())))
        ShowMessageBox(SettingsNotSavedText(profile), MB_OK | MB_ICONEXCLAMATION);
      ShowPromotionNotice();
    });
    return;
  }
  ShowPromotionNotice();
}

void FrameShellTopic::ShowPromotionNotice() {
  if (!ReadProfileInt(ApplicationProfilePath(), "QUADRELLA", "DisplayMsg", 1)) return;
  ShowNotice<CPromotionDlg>(frame_, nullptr);
}

}  // namespace tebin
