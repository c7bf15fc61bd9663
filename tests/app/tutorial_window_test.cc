// The hint window as a person meets it: beside a modal dialog that asked for
// it, it takes the clicks, and hints asked for together come one after the
// other.
#include <QApplication>
#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/frame_shell_topic.h"
#include "app/kestrin_doc.h"
#include "app/tutorial.h"
#include "tests/app/app_fixture.h"
#include "tests/support/next_modal.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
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

}  // namespace
}  // namespace tebin
