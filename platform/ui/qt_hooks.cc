#include "tebin/ui/qt_hooks.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include "tebin/ui/qt_text.h"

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

// Watches for Escape while a long operation runs in the UI thread.
class EscapeWatcher : public QObject {
 public:
  bool pressed = false;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
      pressed = true;
      return true;
    }
    return false;
  }
};

}  // namespace

QtUiHooks::QtUiHooks(QStatusBar* status_bar) { SetStatusBar(status_bar); }

void QtUiHooks::SetStatusBar(QStatusBar* status_bar) {
  status_bar_ = status_bar;
  progress_ = nullptr;
  if (status_bar_) {
    progress_ = new QProgressBar(status_bar_);
    progress_->setMaximumWidth(142);
    progress_->setMaximumHeight(11 + 6);
    progress_->setTextVisible(false);
    status_bar_->addPermanentWidget(progress_);
    progress_->hide();
  }
}

int QtUiHooks::MessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
  QMessageBox box(IconFor(flags), caption.empty() ? QApplication::applicationDisplayName() : ToQString(caption),
                  ToQString(text), ButtonsFor(flags), QApplication::activeWindow());
  QList<QAbstractButton*> list = box.buttons();
  const int default_index = (flags & 0xF00) >> 8;
  if (default_index < list.size()) box.setDefaultButton(qobject_cast<QPushButton*>(list[default_index]));
  return AnswerOf(box.exec());
}

void QtUiHooks::SetStatusText(const std::string& text) {
  if (!status_bar_) return;
  status_bar_->showMessage(ToQString(text));
  status_bar_->repaint();
}

void QtUiHooks::ShowProgress(int32_t range, const std::string& text) {
  if (!progress_) return;
  status_bar_->showMessage(ToQString(text));
  progress_->setRange(0, range);
  progress_->setValue(0);
  progress_->show();
}

void QtUiHooks::StepProgress(int32_t position, const std::string& text) {
  if (!progress_) return;
  if (!text.empty()) status_bar_->showMessage(ToQString(text));
  progress_->setValue(position);
}

void QtUiHooks::HideProgress() {
  if (progress_) progress_->hide();
}

void QtUiHooks::BeginWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
void QtUiHooks::EndWaitCursor() { QGuiApplication::restoreOverrideCursor(); }

bool QtUiHooks::PollCancel() {
  static EscapeWatcher watcher;
  watcher.pressed = false;
  qApp->installEventFilter(&watcher);
  QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
  qApp->removeEventFilter(&watcher);
  return watcher.pressed;
}

}  // namespace tebin
