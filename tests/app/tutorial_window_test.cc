// The hint window as a person meets it: beside a modal dialog that asked for
// it, it takes the clicks, and hints asked for together come one after the
// other.
#include <QApplication>
#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "app/frame_fleet_topic.h"
#include "app/frame_shell_topic.h"
#include "app/kestrin_doc.h"
#include "app/tutorial.h"
#include "tests/app/app_fixture.h"
#include "tests/support/next_modal.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tebin/ui/qt_text.h"
#include "view/palette/palette_dlg.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

class TutorialWindowTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    doc_ = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(CopySample("liechtenstein")));
    ASSERT_NE(doc_, nullptr);
    ASSERT_TRUE(tutorial().mode());
    Settle();
  }
  Tutorial& tutorial() { return app_->main_window()->shell().tutorial(); }
  static void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  // The shown hint window, or null.
  CTutorialDlg* ShownHint() {
    CTutorialDlg* hint = tutorial().window();
    return hint != nullptr && hint->isVisible() ? hint : nullptr;
  }
  // Clicks "Continua" as the window system delivers a click, so that a
  // window a modal dialog blocks does not get it.
  static void ClickContinue(CTutorialDlg* hint) {
    auto* button = hint->ItemAs<QPushButton>(IDOK);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(hint->windowHandle(), nullptr);
    // A loaded machine may not have shown the window yet: a click before
    // then lands nowhere.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hint->windowHandle()));
    const QPoint at = button->mapTo(hint, button->rect().center());
    QTest::mouseClick(hint->windowHandle(), Qt::LeftButton, {}, at);
    Settle();
  }

  CKestrinDoc* doc_ = nullptr;
};

TEST_F(TutorialWindowTest, TheHintOfAModalDialogStandsBesideItAndClosesWithContinue) {
  int hint_over_dialog = -1;
  bool beside = false, closed = false;
  testing::OnNextModal([&](Dialog* dialog) {
    dialog->repaint();
    Settle();
    if (CTutorialDlg* hint = ShownHint()) {
      hint_over_dialog = tutorial().current_hint();
      // A small screen may leave no room for the whole hint on either side.
      beside = !hint->frameGeometry().contains(dialog->frameGeometry().center());
      ClickContinue(hint);
      closed = ShownHint() == nullptr;
    }
    dialog->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdGoto));
  EXPECT_EQ(hint_over_dialog, 14);
  EXPECT_TRUE(beside) << "the hint hides the dialog it explains";
  EXPECT_TRUE(closed) << "the go-to dialog's hint takes no clicks";
}

TEST_F(TutorialWindowTest, ADialogClosedOverItsHintTakesTheHintAlongAndTheSwitchHolds) {
  const std::string marks = tutorial().marks_path();
  ASSERT_FALSE(marks.empty());
  std::ofstream(marks, std::ios::binary) << std::string(34, '\0');
  bool hint_shown = false;
  testing::OnNextModal([&](Dialog* dialog) {
    dialog->repaint();
    Settle();
    if (CTutorialDlg* hint = ShownHint()) {
      hint_shown = true;
      hint->ItemAs<QAbstractButton>(res::kCtlIdSwitchOff)->click();
    }
    dialog->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdGoto));
  Settle();
  ASSERT_TRUE(hint_shown);
  EXPECT_EQ(tutorial().window(), nullptr);
  EXPECT_FALSE(tutorial().mode());
  EXPECT_FALSE(std::filesystem::exists(marks)) << "switching the mode off keeps the marks";
}

TEST_F(TutorialWindowTest, TwoHintsAskedForTogetherComeOneAfterTheOther) {
  auto* view = dynamic_cast<CKestrinView*>(doc_->views().front());
  ASSERT_NE(view, nullptr);
  view->OnPaletteDialog();
  CKestrinView::palette_dialog()->repaint();
  Settle();
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    CTutorialDlg* hint = ShownHint();
    if (hint == nullptr) break;
    seen.push_back(tutorial().current_hint());
    // The button itself: which window the system puts on top, with the
    // colour table earlier tests left placed, is not this test's matter.
    hint->ItemAs<QPushButton>(IDOK)->click();
    Settle();
  }
  CKestrinView::palette_dialog()->hide();
  EXPECT_EQ(seen, (std::vector<int>{3, 4}));
}

// In English, each hint that tells the person which button to press names
// it as the dialog it explains shows it.
TEST_F(TutorialWindowTest, AHintNamesTheButtonToPressAsItsDialogShowsIt) {
  CMainFrame& frame = *app_->main_window();
  ASSERT_TRUE(frame.SendCommand(res::kCmdEnglish));
  // The text of hint `n` in the hint window, past any hint before it.
  const auto hint_text = [this](int n) {
    std::string text;
    const bool shown = QTest::qWaitFor(
        [&] {
          CTutorialDlg* hint = ShownHint();
          if (hint == nullptr) return false;
          if (tutorial().current_hint() != n) {
            hint->ItemAs<QPushButton>(IDOK)->click();
            return false;
          }
          text = hint->ItemText(res::kCtlIdText);
          hint->ItemAs<QPushButton>(IDOK)->click();
          return true;
        },
        10000);
    EXPECT_TRUE(shown) << "hint " << n << " did not show";
    return text;
  };
  const auto button = [](Dialog* dialog) {
    QString text = dialog->ItemAs<QPushButton>(IDOK)->text();
    return FromQString(text.remove('&'));
  };
  struct Seen {
    std::string hint, button;
  };
  // A modal dialog that `command` opens: its hint and its button.
  const auto modal = [&](int n, int command) {
    Seen seen;
    testing::OnNextModal([&](Dialog* dialog) {
      dialog->repaint();
      seen = {hint_text(n), button(dialog)};
      dialog->EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(frame.SendCommand(command)) << command;
    return seen;
  };
  const struct {
    int hint;
    const char* dialog;
    std::function<Seen()> open;
  } rows[] = {
      {4, "the colour table",
       [&] {
         auto* view = dynamic_cast<CKestrinView*>(doc_->views().front());
         view->OnPaletteDialog();
         CPaletteDlg* table = CKestrinView::palette_dialog();
         table->repaint();
         Seen seen{hint_text(4), button(table)};
         table->hide();
         return seen;
       }},
      {7, "the link dialog", [&] { return modal(7, FrameFleetTopic::kLinkCommand); }},
      {14, "the go-to dialog", [&] { return modal(14, res::kCmdGoto); }},
      {18, "the stops dialog", [&] { return modal(18, res::kCmdNewRoute); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.dialog);
    const Seen seen = row.open();
    const size_t press = seen.hint.find("press ");
    ASSERT_NE(press, std::string::npos) << "hint " << row.hint << ": " << seen.hint;
    const size_t word = press + 6;
    EXPECT_EQ(seen.hint.substr(word, seen.hint.find_first_of(" .,;", word) - word), seen.button) << seen.hint;
  }
}

}  // namespace
}  // namespace tebin
