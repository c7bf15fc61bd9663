#include "tebin/ui/qt_hooks.h"
#include "tebin/ui/resources.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>

#include <set>
#include <utility>
#include <vector>
#include <QStatusBar>

#include "tebin/ui/frame.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/drawing_pass.h"
#include "tebin/ui/window.h"

namespace tebin {
namespace {

QMessageBox::StandardButtons ButtonsFor(uint32_t flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_ABORTRETRYIGNORE: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MB_YESNOCANCEL: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO: return QMessageBox::Yes | QMessageBox::No;
    case MB_RETRYCANCEL: return QMessageBox::Retry | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
  }
}

QMessageBox::Icon IconFor(uint32_t flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

int AnswerOf(int button) {
  switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
  }
}

// Looks at the user's input while a long operation runs in the UI thread:
// Escape is noted, every other key and mouse event is dropped (the user
// cannot start another command in the middle of this one), and the
// program's posted messages are held back and re-posted afterwards. Paint
// and layout events still run so that the progress shows.
class CancelPoll : public QObject {
 public:
  explicit CancelPoll(QObject* keys) : keys_(keys) {}
  bool escape = false;
  std::vector<std::pair<QPointer<QObject>, QEvent*>> held;

  bool eventFilter(QObject* target, QEvent* e) override {
    // The keys held down are known though the keys themselves are dropped.
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) keys_->eventFilter(target, e);
    switch (e->type()) {
      case QEvent::ShortcutOverride:
        e->accept();  // no shortcut fires; the key press follows and is dropped
        return true;
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) escape = true;
        return true;
      case QEvent::MouseButtonRelease:
      case QEvent::NonClientAreaMouseButtonRelease:
        // Held, not dropped: a widget pressed before the operation (a
        // scroll bar's arrow that repeats until the button goes up) must
        // see its button go up.
        held.emplace_back(target, e->clone());
        return true;
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::InputMethod:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::NonClientAreaMouseButtonDblClick:
        return true;
      default:
        if (e->type() == PostedMessageEventType()) {
          held.emplace_back(target, e->clone());
          return true;
        }
        return false;
    }
  }

 private:
  QObject* keys_;
};

}  // namespace

// The letter keys held down now, for the whole program: Qt tells presses
// and releases, not the state of a key.
class QtUiHooks::KeyWatch : public QObject {
 public:
  bool Held(int key) const { return held_.count(key) != 0; }
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->isAutoRepeat()) break;
        if (e->type() == QEvent::KeyPress) held_.insert(k->key());
        else held_.erase(k->key());
        break;
      }
      case QEvent::ApplicationDeactivate:
        held_.clear();  // a release elsewhere never reaches the program
        break;
      default: break;
    }
    return false;
  }

 private:
  std::set<int> held_;
};

QtUiHooks::QtUiHooks(QStatusBar* status_bar) : keys_(std::make_unique<KeyWatch>()) {
  SetStatusBar(status_bar);
  if (qApp) qApp->installEventFilter(keys_.get());
}

QtUiHooks::~QtUiHooks() = default;

void QtUiHooks::SetStatusBar(QStatusBar* status_bar) {
  status_bar_ = status_bar;
  progress_ = nullptr;
  if (auto* bar = dynamic_cast<StatusBar*>(status_bar_)) {
    progress_ = bar->progress();
  } else if (status_bar_) {
    progress_ = new QProgressBar(status_bar_);
    progress_->setMaximumWidth(142);
    progress_->setMaximumHeight(11 + 6);
    progress_->setTextVisible(false);
    status_bar_->addPermanentWidget(progress_);
    progress_->hide();
  }
}

void QtUiHooks::MessageBoxThen(const std::string& text, const std::string& caption, uint32_t flags,
                               std::function<void(int)> answered) {
  if (InsideDrawing()) {
    RunAfterDrawing(qApp, [this, text, caption, flags, answered = std::move(answered)] {
      answered(MessageBox(text, caption, flags));
    });
    return;
  }
  answered(MessageBox(text, caption, flags));
}

int QtUiHooks::MessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
  if (InsideDrawing()) {
    // A box raised while painting or drawing waits until the paint or pass
    // ends; the caller gets the cautious answer.
    RunAfterDrawing(qApp, [this, text, caption, flags] { MessageBox(text, caption, flags); });
    return DefaultAnswer(flags);
  }
  // Texts the program writes in place (not from its string table) come in
  // the interface's language through the module's table.
  QMessageBox box(IconFor(flags), caption.empty() ? QApplication::applicationDisplayName() : ToQString(caption),
                  ToQString(CurrentResources().DialogText(text)), ButtonsFor(flags), QApplication::activeWindow());
  QList<QAbstractButton*> list = box.buttons();
  const int default_index = (flags & 0xF00) >> 8;
  if (default_index < list.size()) box.setDefaultButton(qobject_cast<QPushButton*>(list[default_index]));
  return AnswerOf(box.exec());
}

void QtUiHooks::ShowMessage(const std::string& text) {
  if (auto* bar = dynamic_cast<StatusBar*>(status_bar_)) bar->SetPaneText(0, text);
  else if (status_bar_) status_bar_->showMessage(ToQString(text));
}

void QtUiHooks::SetStatusText(const std::string& text) {
  if (!status_bar_) return;
  ShowMessage(text);
  // A synchronous repaint inside another widget's paint would break its painter.
  if (InsidePaint()) status_bar_->update();
  else status_bar_->repaint();
}

void QtUiHooks::PostStatusText(const std::string& text) {
  if (!status_bar_) return;
  ShowMessage(text);
  status_bar_->update();
}

std::string QtUiHooks::StatusText() const {
  if (auto* bar = dynamic_cast<StatusBar*>(status_bar_)) return bar->PaneText(0);
  return status_bar_ ? FromQString(status_bar_->currentMessage()) : std::string();
}

void QtUiHooks::ShowProgress(int32_t range, const std::string& text) {
  if (!progress_) return;
  ShowMessage(text);
  progress_->setRange(0, range);
  progress_->setValue(0);
  progress_->show();
}

void QtUiHooks::StepProgress(int32_t position, const std::string& text) {
  if (!progress_) return;
  if (!text.empty()) ShowMessage(text);
  progress_->setValue(position);
}

void QtUiHooks::HideProgress() {
  if (progress_) progress_->hide();
}

void QtUiHooks::BeginWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
void QtUiHooks::EndWaitCursor() { QGuiApplication::restoreOverrideCursor(); }

bool QtUiHooks::PollCancel() { return Poll() || std::exchange(escape_pending_, false); }

bool QtUiHooks::KeyHeld(int key) {
  escape_pending_ = Poll() || escape_pending_;
  return keys_->Held(key);
}

bool QtUiHooks::Poll() {
  // Events cannot be processed while a widget paints.
  if (!qApp || polling_ || InsidePaint()) return false;
  polling_ = true;
  CancelPoll poll(keys_.get());
  qApp->installEventFilter(&poll);
  // Timers and sockets wait too: they would run program code re-entrantly.
  QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
  qApp->removeEventFilter(&poll);
  polling_ = false;
  for (auto& [target, event] : poll.held) {
    if (target) QCoreApplication::postEvent(target, event);
    else delete event;
  }
  return poll.escape;
}

}  // namespace tebin
