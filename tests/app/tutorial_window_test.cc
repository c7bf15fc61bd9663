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
#include <iterator>
#include <ostream>
#include <fstream>
#include <string>
#include <vector>

#include "app/frame_fleet_topic.h"
#include "app/frame_shell_topic.h"
#include "app/kestrin_doc.h"
#include "app/tutorial.h"
#include "tebin/core/cp1252.h"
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

// The words the hint window wears, as a person reads them.
struct WindowWords {
  std::string title, show_again, switch_off, button;
  bool operator==(const WindowWords&) const = default;
};
void PrintTo(const WindowWords& w, std::ostream* out) {
  *out << '"' << w.title << "\" \"" << w.show_again << "\" \"" << w.switch_off << "\" \"" << w.button << '"';
}
WindowWords WordsOf(Dialog* hint) {
  return {FromQString(hint->windowTitle()), FromQString(hint->ItemAs<QAbstractButton>(res::kCtlIdShowAgain)->text()),
          FromQString(hint->ItemAs<QAbstractButton>(res::kCtlIdSwitchOff)->text()),
          FromQString(hint->ItemAs<QAbstractButton>(IDOK)->text())};
}
const WindowWords kItalianWords{"Finestra Tutorial", "Visualizza questo messaggio anche in futuro.",
                                "Disabilita la modalit\xe0 'Tutorial'.", "&Continua"};
const WindowWords kEnglishWords{"Tutorial window", "Show this message again in future.",
                                "Switch 'Tutorial' mode off.", "&Continue"};

// The window made in one language and shown again after a switch of the
// language by its menu command speaks the new one, both ways.
TEST_F(TutorialWindowTest, TheHintWindowShownAfterALanguageSwitchSpeaksTheNewLanguage) {
  CMainFrame& frame = *app_->main_window();
  const struct {
    int language_command;
    int tool_command;  // a tool whose switching on asks for a hint
    int hint;
    const WindowWords& words;
  } steps[] = {
      {res::kCmdItalian, res::kCmdMeasurer, 25, kItalianWords},
      {res::kCmdEnglish, res::kCmdRouteStart, 8, kEnglishWords},
      {res::kCmdItalian, res::kCmdMeasurer, 25, kItalianWords},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.hint);
    ASSERT_TRUE(frame.SendCommand(step.language_command));
    ASSERT_TRUE(frame.SendCommand(step.tool_command));
    Settle();
    CTutorialDlg* hint = ShownHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(tutorial().current_hint(), step.hint);
    EXPECT_EQ(WordsOf(hint), step.words);
    EXPECT_EQ(hint->ItemText(res::kCtlIdText), tutorial().hints().Line(step.hint));
    hint->ItemAs<QPushButton>(IDOK)->click();
    Settle();
  }
}

// A hint open while the language switches follows at once: its words and
// its text; what the person ticked stays ticked.
TEST_F(TutorialWindowTest, TheOpenHintWindowFollowsALanguageSwitch) {
  CMainFrame& frame = *app_->main_window();
  ASSERT_TRUE(frame.SendCommand(res::kCmdMeasurer));
  Settle();
  CTutorialDlg* hint = ShownHint();
  ASSERT_NE(hint, nullptr);
  ASSERT_EQ(tutorial().current_hint(), 25);
  const std::string italian_text = hint->ItemText(res::kCtlIdText);
  hint->ItemAs<QAbstractButton>(res::kCtlIdShowAgain)->click();
  ASSERT_EQ(tutorial().hints().mark(25), 1);

  ASSERT_TRUE(frame.SendCommand(res::kCmdEnglish));
  Settle();
  hint = ShownHint();
  ASSERT_NE(hint, nullptr) << "the switch closed the open hint";
  EXPECT_EQ(WordsOf(hint), kEnglishWords);
  EXPECT_NE(hint->ItemText(res::kCtlIdText), italian_text);
  EXPECT_EQ(hint->ItemText(res::kCtlIdText), tutorial().hints().Line(25));
  EXPECT_EQ(hint->IsButtonChecked(res::kCtlIdShowAgain), 0) << "the box no longer tells the mark";
  EXPECT_EQ(tutorial().hints().mark(25), 1);

  ASSERT_TRUE(frame.SendCommand(res::kCmdItalian));
  Settle();
  hint = ShownHint();
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(WordsOf(hint), kItalianWords);
  EXPECT_EQ(hint->ItemText(res::kCtlIdText), italian_text);
  hint->ItemAs<QPushButton>(IDOK)->click();
  Settle();
  EXPECT_EQ(ShownHint(), nullptr);
}

// The hints of one language as its file gives them.
TutorialHints HintsOfFile(const std::string& relative) {
  std::ifstream in(std::string(TEBIN_SOURCE_DIR) + "/res/" + relative, std::ios::binary);
  std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TutorialHints hints;
  hints.SetMessages(Utf8ToCp1252(utf8));
  return hints;
}

// Whatever the person ticked in an open hint, a language switch gives its
// text in the new language with both boxes as they were, and every hint
// after it (switch-off unticked again, Continua) speaks the language in
// force: from Italian to English and back.
TEST_F(TutorialWindowTest, EveryTickOfTheOpenHintFollowsALanguageSwitchAndSoDoTheHintsAfterIt) {
  CMainFrame& frame = *app_->main_window();
  const TutorialHints italian = HintsOfFile("tutorial/tutorial.ita");
  const TutorialHints english = HintsOfFile("english/tutorial/tutorial.eng");
  ASSERT_NE(italian.Line(25), english.Line(25));
  const struct {
    bool untick_show_again, tick_switch_off;
  } ticks[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  const struct {
    int tool_command, hint, language_command;
    const TutorialHints& before;
    const TutorialHints& after;
    const WindowWords& words_after;
  } legs[] = {
      {res::kCmdMeasurer, 25, res::kCmdEnglish, italian, english, kEnglishWords},
      {res::kCmdRouteStart, 8, res::kCmdItalian, english, italian, kItalianWords},
  };
  for (const auto& tick : ticks) {
    SCOPED_TRACE(::testing::Message() << "show-again unticked " << tick.untick_show_again << ", switch-off ticked "
                                      << tick.tick_switch_off);
    tutorial().Reset();
    for (const auto& leg : legs) {
      SCOPED_TRACE(leg.hint);
      ASSERT_TRUE(frame.SendCommand(leg.tool_command));
      Settle();
      CTutorialDlg* hint = ShownHint();
      ASSERT_NE(hint, nullptr);
      ASSERT_EQ(tutorial().current_hint(), leg.hint);
      EXPECT_EQ(hint->ItemText(res::kCtlIdText), leg.before.Line(leg.hint));
      if (tick.untick_show_again) hint->ItemAs<QAbstractButton>(res::kCtlIdShowAgain)->click();
      if (tick.tick_switch_off) hint->ItemAs<QAbstractButton>(res::kCtlIdSwitchOff)->click();
      EXPECT_EQ(tutorial().mode(), tick.tick_switch_off ? 0 : 1);

      ASSERT_TRUE(frame.SendCommand(leg.language_command));
      Settle();
      hint = ShownHint();
      ASSERT_NE(hint, nullptr);
      EXPECT_EQ(WordsOf(hint), leg.words_after);
      EXPECT_EQ(hint->ItemText(res::kCtlIdText), leg.after.Line(leg.hint));
      EXPECT_EQ(hint->IsButtonChecked(res::kCtlIdShowAgain), tick.untick_show_again ? 0 : 1);
      EXPECT_EQ(hint->IsButtonChecked(res::kCtlIdSwitchOff), tick.tick_switch_off ? 1 : 0);

      if (tick.tick_switch_off) hint->ItemAs<QAbstractButton>(res::kCtlIdSwitchOff)->click();
      EXPECT_EQ(tutorial().mode(), 1);
      hint->ItemAs<QPushButton>(IDOK)->click();
      Settle();
      // The next hint, asked for by the next tool, in the language in force.
      ASSERT_TRUE(frame.SendCommand(res::kCmdRouteEnd));
      Settle();
      hint = ShownHint();
      ASSERT_NE(hint, nullptr);
      EXPECT_EQ(tutorial().current_hint(), 9);
      EXPECT_EQ(hint->ItemText(res::kCtlIdText), leg.after.Line(9));
      hint->ItemAs<QPushButton>(IDOK)->click();
      Settle();
      tutorial().Reset();
    }
  }
}

// What of the hint window a person cannot see: its text, a box or Continua
// hidden, too small to read or outside the window; "" when all show.
std::string UnseenParts(CTutorialDlg* hint) {
  std::string unseen;
  for (const int id : {int{res::kCtlIdText}, int{res::kCtlIdShowAgain}, int{res::kCtlIdSwitchOff}, int{IDOK}}) {
    QWidget* control = hint->Item(id);
    if (control == nullptr || !control->isVisible() || control->width() < 16 || control->height() < 12 ||
        !hint->rect().contains(control->geometry()))
      unseen += std::to_string(id) + (control ? " " + std::to_string(control->width()) + "x" +
                                                     std::to_string(control->height()) + " "
                                              : " none ");
  }
  return unseen;
}

// Switch-off ticked and the language switched, in every order: after each
// step the open hint shows its text, both boxes and Continua, in the
// language in force, its boxes as the person left them. The window became
// an empty frame once switch-off was ticked before a switch.
TEST_F(TutorialWindowTest, TheOpenHintShowsItsTextAndControlsInEveryOrderOfTickAndSwitch) {
  CMainFrame& frame = *app_->main_window();
  const TutorialHints italian = HintsOfFile("tutorial/tutorial.ita");
  const TutorialHints english = HintsOfFile("english/tutorial/tutorial.eng");
  enum Step { kTick, kEnglish, kItalian };
  // Each order starts at the hint of a tool other than the one in use.
  const struct {
    int tool_command, hint;
    std::vector<Step> steps;
  } orders[] = {
      {res::kCmdMeasurer, 25, {kTick, kEnglish, kItalian}},
      {res::kCmdRouteStart, 8, {kEnglish, kTick, kItalian}},
      {res::kCmdMeasurer, 25, {kTick, kEnglish, kTick, kItalian}},
      {res::kCmdRouteStart, 8, {kEnglish, kItalian, kTick, kEnglish, kItalian}},
  };
  for (const auto& [tool_command, hint_number, order] : orders) {
    SCOPED_TRACE(::testing::Message() << "order of " << order.size() << " steps starting " << order.front());
    tutorial().Reset();
    ASSERT_TRUE(frame.SendCommand(tool_command));
    Settle();
    ASSERT_NE(ShownHint(), nullptr);
    ASSERT_EQ(tutorial().current_hint(), hint_number);
    bool in_english = false, ticked = false;
    for (size_t i = 0; i < order.size(); ++i) {
      SCOPED_TRACE(i);
      CTutorialDlg* hint = ShownHint();
      ASSERT_NE(hint, nullptr);
      if (order[i] == kTick) {
        hint->ItemAs<QAbstractButton>(res::kCtlIdSwitchOff)->click();
        ticked = !ticked;
      } else {
        in_english = order[i] == kEnglish;
        ASSERT_TRUE(frame.SendCommand(in_english ? res::kCmdEnglish : res::kCmdItalian));
      }
      Settle();
      hint = ShownHint();
      ASSERT_NE(hint, nullptr);
      EXPECT_EQ(UnseenParts(hint), "");
      EXPECT_EQ(WordsOf(hint), in_english ? kEnglishWords : kItalianWords);
      EXPECT_EQ(hint->ItemText(res::kCtlIdText), (in_english ? english : italian).Line(hint_number));
      EXPECT_EQ(hint->IsButtonChecked(res::kCtlIdSwitchOff), ticked ? 1 : 0);
      EXPECT_EQ(hint->IsButtonChecked(res::kCtlIdShowAgain), 1);
    }
    CTutorialDlg* hint = ShownHint();
    ASSERT_NE(hint, nullptr);
    if (ticked) hint->ItemAs<QAbstractButton>(res::kCtlIdSwitchOff)->click();
    hint->ItemAs<QPushButton>(IDOK)->click();
    Settle();
    if (in_english) {
      ASSERT_TRUE(frame.SendCommand(res::kCmdItalian));
    }
    Settle();
  }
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
