#include "tebin/ui/bar_mnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace tebin {

namespace {

// A control's mnemonic as Qt reads its text: a button's own, a label's for
// the field it names.
QKeySequence MnemonicOf(QWidget* control) {
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return QKeySequence::mnemonic(button->text());
  if (auto* label = qobject_cast<QLabel*>(control); label && label->buddy())
    return QKeySequence::mnemonic(label->text());
  return {};
}

// Where the letter of `control` takes the focus: a label's field.
QWidget* FocusTarget(QWidget* control) {
  auto* label = qobject_cast<QLabel*>(control);
  return label ? label->buddy() : control;
}

class BarMnemonics : public QObject {
 public:
  static constexpr const char* kName = "tebin_bar_mnemonics";

  explicit BarMnemonics(QWidget* bar) : QObject(bar), bar_(bar) {
    setObjectName(QString::fromLatin1(kName));
    bar->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != bar_) return false;
    // The key comes here from the control that has the focus, inside the
    // bar: the bar takes it before the menu bar's letters are looked at.
    if (event->type() == QEvent::ShortcutOverride) {
      auto* key = static_cast<QKeyEvent*>(event);
      const std::vector<QWidget*> owners = OwnersOf(key);
      if (owners.empty()) return false;
      key->accept();
      taken_key_ = key->key();
      Press(owners);
      return true;
    }
    // The key press that follows goes no further.
    if (event->type() == QEvent::KeyPress && taken_key_ != 0 && static_cast<QKeyEvent*>(event)->key() == taken_key_) {
      taken_key_ = 0;
      event->accept();
      return true;
    }
    return false;
  }

 private:
  // The shown, enabled controls of the bar whose letter the key is.
  std::vector<QWidget*> OwnersOf(const QKeyEvent* key) const {
    if (!(key->modifiers() & Qt::AltModifier)) return {};
    const QKeySequence keys(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    std::vector<QWidget*> owners;
    for (QWidget* control : bar_->findChildren<QWidget*>()) {
      // A dialog the bar opened is its child too; its controls are its own.
      if (control->window() != bar_->window() || !control->isVisible() || !control->isEnabled()) continue;
      if (QWidget* target = FocusTarget(control); target && target->isEnabled() && MnemonicOf(control) == keys)
        owners.push_back(control);
    }
    return owners;
  }

  // One control of the letter: a button is pressed, a label's field takes
  // the focus. Several: the focus goes to the next of them, as Qt does for
  // letters that more than one control underlines.
  static void Press(const std::vector<QWidget*>& owners) {
    if (owners.size() == 1) {
      QWidget* target = FocusTarget(owners.front());
      target->setFocus(Qt::ShortcutFocusReason);
      if (auto* button = qobject_cast<QAbstractButton*>(target)) button->animateClick();
      return;
    }
    const auto focused = std::find_if(owners.begin(), owners.end(), [](QWidget* control) {
      return FocusTarget(control) == QApplication::focusWidget();
    });
    const auto next = focused == owners.end() || focused + 1 == owners.end() ? owners.begin() : focused + 1;
    FocusTarget(*next)->setFocus(Qt::ShortcutFocusReason);
  }

  QWidget* bar_;
  int taken_key_ = 0;
};

}  // namespace

void KeepMnemonicsInside(QWidget* bar) {
  // A sub-window's window-wide shortcuts (the mnemonics Qt takes for its
  // buttons and labels) apply only while the focus is inside it. Inside,
  // the bar answers its letters itself: the menu bar's would otherwise share
  // them, in the order each took them.
  bar->setWindowFlags(Qt::SubWindow);
  if (!bar->findChild<QObject*>(QString::fromLatin1(BarMnemonics::kName), Qt::FindDirectChildrenOnly))
    new BarMnemonics(bar);
}

}  // namespace tebin
