// The letters underlined in the docked bars (the fleet bar's "Collega",
// "Salva", "Carica"...) belong to a bar only while the keyboard focus is
// inside it: with the focus in the map, Alt and a letter opens the menu bar's
// menu of that letter (Alt+C Cartine, Alt+S Strumenti, Alt+R Rete) and never
// reaches a bar, also once the menu bar has taken its letters again after
// the bars were made (a map window restored from its icon in a main window
// made smaller); with the focus inside a bar, the letter presses its button.
#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/child_frame.h"
#include "app/frame_fleet_topic.h"
#include "app/kestrin_doc.h"
#include "tebin/res/command_ids.h"
#include "tebin/ui/frame.h"
#include "tebin/ui/qt_text.h"
#include "tests/app/app_fixture.h"
#include "tests/app/settle.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

using testing::AppFixture;
using testing::Settle;

// Closes every modal dialog as soon as it is up, naming it: a button a
// letter presses opens one (the link dialog, a file dialog).
class ModalCloser {
 public:
  ModalCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        closed_.push_back(FromQString(modal->windowTitle()));
        modal->reject();
      }
    });
    timer_.start(10);
  }
  const std::vector<std::string>& closed() const { return closed_; }

 private:
  QTimer timer_;
  std::vector<std::string> closed_;
};

// A button of a docked bar that underlines a letter.
struct Underlined {
  DialogBar* bar;
  QAbstractButton* button;
  QKeySequence keys;  // Alt and the letter
};

class BarKeysTest : public AppFixture {
 protected:
  CMainFrame& frame() { return *app_->main_window(); }
  // The main window active, as after a dialog it opened has closed.
  void Activate() {
    frame().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&frame()));
  }
  // The keyboard focus on `control` of the active main window.
  bool FocusOn(QWidget* control) {
    Activate();
    control->setFocus();
    Settle();
    return QApplication::focusWidget() == control;
  }

  // Monaco with the lateral, fleet and catalogs tree bars in a 1300 x 700
  // main window, its map window made an icon and restored once the main
  // window was made 700 x 450. Returns the map view, with the focus.
  CKestrinView* Start() {
    CKestrinDoc* doc = OpenSettled(CopySample("monaco"));
    if (doc == nullptr) return nullptr;
    frame().resize(1300, 700);
    frame().show();
    Activate();
    EXPECT_TRUE(frame().SendCommand(res::kCmdLateralBar));
    EXPECT_TRUE(frame().SendCommand(FrameFleetTopic::kFleetCommand));
    EXPECT_TRUE(frame().SendCommand(res::kCmdCatalogBar2));
    Settle();
    ChildFrame* child = frame().ActiveChild();
    child->showMinimized();
    Settle();
    frame().resize(700, 450);
    Settle();
    child->showNormal();
    Settle();
    auto* view = dynamic_cast<CKestrinView*>(doc->views().front());
    EXPECT_TRUE(FocusOn(view));
    return view;
  }

  // Every shown, enabled button of a shown docked bar that underlines a
  // letter.
  std::vector<Underlined> UnderlinedButtons() {
    std::vector<Underlined> found;
    for (QWidget* widget : frame().findChildren<QWidget*>()) {
      auto* bar = dynamic_cast<DialogBar*>(widget);
      if (bar == nullptr || !bar->isVisible()) continue;
      for (QAbstractButton* button : bar->findChildren<QAbstractButton*>()) {
        const QKeySequence keys = QKeySequence::mnemonic(button->text());
        if (!keys.isEmpty() && button->isVisible() && button->isEnabled()) found.push_back({bar, button, keys});
      }
    }
    return found;
  }

  // The menu bar's menu whose title underlines the letter of `keys`, or
  // null.
  QAction* MenuOf(const QKeySequence& keys) {
    for (QAction* menu : frame().menuBar()->actions())
      if (menu->isVisible() && QKeySequence::mnemonic(menu->text()) == keys) return menu;
    return nullptr;
  }

  // Runs `check` with the interface in Italian, then in English (the bars
  // made again from the English templates).
  void InBothLanguages(const std::function<void(const std::string&)>& check) {
    check("Italian");
    ASSERT_TRUE(frame().SendCommand(res::kCmdEnglish));
    Settle();
    check("English");
  }

  static std::string Named(const std::string& language, const Underlined& u) {
    return language + ", Alt+" + u.keys.toString().right(1).toStdString() + " of \"" + FromQString(u.button->text()) +
           "\"";
  }

  static void Press(const QKeySequence& keys) {
    const QKeyCombination key = keys[0];
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    QTest::qWait(150);  // a button's press shows for 100 ms before it clicks
    Settle();
  }

  // A press of `keys` with the focus in `view`: its menu opens if the menu
  // bar has the letter, and nothing of any bar takes it.
  void ExpectTheMenuBarTakes(CKestrinView* view, const Underlined& u, const std::string& language) {
    const std::string what = Named(language, u);
    ASSERT_TRUE(FocusOn(view)) << what;
    ModalCloser modals;
    int clicks = 0;
    std::vector<QMetaObject::Connection> watched;
    for (const Underlined& other : UnderlinedButtons())
      watched.push_back(QObject::connect(other.button, &QAbstractButton::clicked, [&clicks] { ++clicks; }));
    QAction* menu = MenuOf(u.keys);
    Press(u.keys);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_FALSE(focus && u.bar->isAncestorOf(focus)) << what << ": the focus went to the bar";
    EXPECT_EQ(clicks, 0) << what;
    EXPECT_TRUE(modals.closed().empty()) << what << ": " << (modals.closed().empty() ? "" : modals.closed().front());
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu != nullptr) {
      EXPECT_TRUE(popup != nullptr && popup->menuAction() == menu) << what << ": " << FromQString(menu->text());
    } else {
      EXPECT_EQ(popup, nullptr) << what;
    }
    if (popup) popup->close();
    Settle();
    for (const auto& c : watched) QObject::disconnect(c);
  }
};

TEST_F(BarKeysTest, WithTheFocusInTheMapTheMenuBarTakesItsLetters) {
  CKestrinView* view = Start();
  ASSERT_NE(view, nullptr);
  InBothLanguages([&](const std::string& language) {
    const std::vector<Underlined> underlined = UnderlinedButtons();
    ASSERT_FALSE(underlined.empty()) << language;
    std::map<int, bool> pressed;  // each letter once
    for (const Underlined& u : underlined) {
      if (pressed[u.keys[0].toCombined()]) continue;
      pressed[u.keys[0].toCombined()] = true;
      ExpectTheMenuBarTakes(view, u, language);
    }
    // Among them the fleet bar's Collega, Salva and Carica, whose letters
    // the Italian menu bar has too.
    if (language == "Italian") {
      for (const char* keys : {"Alt+C", "Alt+S", "Alt+R"})
        EXPECT_TRUE(pressed[QKeySequence(QString::fromLatin1(keys))[0].toCombined()]) << keys;
    }
  });
}

TEST_F(BarKeysTest, WithTheFocusInsideABarItsButtonsTakeTheirLetters) {
  ASSERT_NE(Start(), nullptr);
  InBothLanguages([&](const std::string& language) {
    for (const Underlined& u : UnderlinedButtons()) {
      const std::string what = Named(language, u);
      // The focus on another control of the same bar.
      QWidget* inside = nullptr;
      for (QWidget* w : u.bar->findChildren<QWidget*>())
        if (w != u.button && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) inside = w;
      ASSERT_NE(inside, nullptr) << what;
      ASSERT_TRUE(FocusOn(inside)) << what;
      ModalCloser modals;
      int clicks = 0;
      const auto watched = QObject::connect(u.button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
      const QKeyCombination key = u.keys[0];
      QTest::keyClick(inside, key.key(), key.keyboardModifiers());
      EXPECT_EQ(QApplication::focusWidget(), u.button) << what;
      EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << what << ": a menu opened";
      EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == 1; }, 2000)) << what;
      Settle();
      EXPECT_EQ(clicks, 1) << what;
      QObject::disconnect(watched);
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      // Whatever the button started is left as it was.
      if (u.button->isCheckable() && u.button->isChecked()) u.button->setChecked(false);
      Settle();
    }
  });
}

}  // namespace
}  // namespace tebin
