#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "tests/support/build_paths.h"
#include "tests/support/recording_hooks.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/dialog.h"
#include "tebin/ui/drawing_pass.h"
#include "tebin/ui/help.h"
#include "tebin/ui/qt_hooks.h"
#include "tebin/ui/resources.h"
#include "tebin/ui/window.h"
#include "tests/platform/ui_test_util.h"

namespace tebin {
namespace {

using testing::EnsureTestApplication;
using testing::RecordingHooks;
using testing::TestResources;

void PostKey(QWidget* to, Qt::Key key) {
  QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
  QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

void PostClick(QWidget* to) {
  const QPointF p(to->width() / 2.0, to->height() / 2.0);
  const QPointF g = to->mapToGlobal(p);
  QCoreApplication::postEvent(
      to, new QMouseEvent(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(
      to, new QMouseEvent(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

TEST(UiHooks, PollCancelSeesEscapeAndRunsNothingElse) {
  EnsureTestApplication();
  QtUiHooks hooks;
  QPushButton button(QStringLiteral("Trova"));
  button.resize(80, 30);
  button.show();
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
  Window view;
  int messages = 0;
  view.OnMessage(WM_USER + 7, [&](WPARAM, LPARAM) { return LRESULT(++messages); });

  QCoreApplication::processEvents();
  PostClick(&button);
  PostKey(&button, Qt::Key_Space);
  view.PostMessage(WM_USER + 7);
  EXPECT_FALSE(hooks.PollCancel());
  EXPECT_EQ(clicks, 0);     // the user's input during the operation is dropped
  EXPECT_EQ(messages, 0);   // posted messages wait until the operation ends
  QCoreApplication::processEvents();
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(clicks, 0);

  PostKey(&button, Qt::Key_Escape);
  EXPECT_TRUE(hooks.PollCancel());
  EXPECT_FALSE(hooks.PollCancel());  // Escape is reported once
}

// The S key held down is seen through the program's poll, which drops the
// key itself; an Escape that comes meanwhile waits for the next PollCancel.
TEST(UiHooks, KeyHeldFollowsTheKeyThroughThePoll) {
  EnsureTestApplication();
  QtUiHooks hooks;
  Window view;
  QCoreApplication::processEvents();
  EXPECT_FALSE(hooks.KeyHeld(Qt::Key_S));
  QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier));
  EXPECT_TRUE(hooks.KeyHeld(Qt::Key_S));
  EXPECT_TRUE(hooks.KeyHeld(Qt::Key_S));  // still down
  QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyRelease, Qt::Key_S, Qt::NoModifier));
  EXPECT_FALSE(hooks.KeyHeld(Qt::Key_S));
  PostKey(&view, Qt::Key_Escape);
  EXPECT_FALSE(hooks.KeyHeld(Qt::Key_S));
  EXPECT_TRUE(hooks.PollCancel());
  EXPECT_FALSE(hooks.PollCancel());
}

// Work that must wait for the drawing: run from the event loop after the
// pass, never inside it, however the loop is entered meanwhile.
TEST(UiHooks, WorkAfterDrawingWaitsForThePassToEnd) {
  EnsureTestApplication();
  Window view;
  std::vector<std::string> order;
  {
    DrawingPassScope pass;
    RunAfterDrawing(&view, [&] { order.push_back(InsideDrawing() ? "inside" : "after"); });
    QCoreApplication::processEvents();  // as the pass's Escape poll does
    QCoreApplication::processEvents();
    order.push_back("pass ends");
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(order, (std::vector<std::string>{"pass ends", "after"}));
  // Dropped with the window it was for.
  int ran = 0;
  {
    Window gone;
    RunAfterDrawing(&gone, [&] { ++ran; });
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, 0);
}

// A box asked for during a pass comes after it, with the cautious answer now.
TEST(UiHooks, ABoxAskedForDuringAPassComesAfterIt) {
  EnsureTestApplication();
  QtUiHooks hooks;
  int answer = 0;
  bool shown_inside = false, shown = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = true;
      box->reject();
    }
  });
  {
    DrawingPassScope pass;
    answer = hooks.MessageBox("Impossibile leggere la mappa", "", MB_YESNO);
    QCoreApplication::processEvents();
    shown_inside = QApplication::activeModalWidget() != nullptr;
  }
  EXPECT_EQ(answer, IDNO);
  EXPECT_FALSE(shown_inside);
  watch.start(5);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }, 5000));
}

// A caller that can go on without the answer gets the person's own answer:
// at once outside a pass, after the pass inside one.
TEST(UiHooks, ABoxAskedForWithAnAnswerHandlerGetsThePersonsAnswer) {
  EnsureTestApplication();
  QtUiHooks hooks;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
      box->button(QMessageBox::Retry)->click();
  });
  watch.start(5);
  std::vector<std::string> answers;
  auto note = [&](const char* when) {
    return [&answers, when](int answer) {
      answers.push_back(std::string(when) + (answer == IDRETRY ? " retry" : " other"));
    };
  };
  hooks.MessageBoxThen("ReadError!", "", MB_RETRYCANCEL, note("outside"));
  answers.push_back("returned");
  {
    DrawingPassScope pass;
    hooks.MessageBoxThen("ReadError!", "", MB_RETRYCANCEL, note("inside"));
    QCoreApplication::processEvents();
    answers.push_back("pass ends");
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return answers.size() == 4; }, 5000));
  EXPECT_EQ(answers, (std::vector<std::string>{"outside retry", "returned", "pass ends", "inside retry"}));
}

// The boxes whose text the program writes in place come in the interface's
// language, with the program's own table.
TEST(UiHooks, ABoxSpeaksTheInterfacesLanguage) {
  EnsureTestApplication();
  Resources resources(std::string(TEBIN_SOURCE_DIR) + "/res/");
  Resources* previous = SetCurrentResources(&resources);
  QtUiHooks hooks;
  std::vector<std::string> shown;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown.push_back(box->text().toStdString());
      box->reject();
    }
  });
  watch.start(5);
  for (const int language : {kLanguageItalian, kLanguageEnglish}) {
    resources.SetLanguage(language);
    hooks.MessageBox("Cancellare questo elemento?", "", MB_YESNO);
    hooks.MessageBox("Esiste gi\xE0 un catalogo con tale nome!", "", MB_OK);
  }
  SetCurrentResources(previous);
  EXPECT_EQ(shown, (std::vector<std::string>{"Cancellare questo elemento?", "Esiste già un catalogo con tale nome!",
                                             "Delete this element?", "A catalog with this name already exists!"}));
}

class TickingWindow : public Window {
 public:
  int ticks = 0;

 protected:
  void OnTimer(uint32_t) override { ++ticks; }
};

TEST(UiHooks, PollCancelHoldsTimersBack) {
  EnsureTestApplication();
  QtUiHooks hooks;
  TickingWindow w;
  w.SetTimer(1, 1);
  QTest::qSleep(20);
  hooks.PollCancel();
  EXPECT_EQ(w.ticks, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.ticks > 0; }, 5000));
}

class PaintProbe : public Window {
 public:
  bool inside = false;

 protected:
  void OnPaint(QPainter&, const QRect&) override { inside = InsidePaint(); }
};

TEST(UiHooks, PaintingIsKnownSoBoxesCanWait) {
  EnsureTestApplication();
  PaintProbe w;
  w.resize(20, 20);
  w.grab();
  EXPECT_TRUE(w.inside);
  EXPECT_FALSE(InsidePaint());
}

TEST(UiHooks, StatusTextOnAPlainStatusBar) {
  EnsureTestApplication();
  QStatusBar bar;
  QtUiHooks hooks(&bar);
  hooks.SetStatusText("Pronto");
  EXPECT_EQ(bar.currentMessage(), QStringLiteral("Pronto"));
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST(UiHooks, APostedStatusTextWaitsForTheNextPaint) {
  // A set text paints the bar at once (a long task may not let the window
  // paint); a posted one, a drawing pass's, paints with the window next.
  EnsureTestApplication();
  QStatusBar bar;
  bar.resize(300, 24);
  bar.show();
  QTest::qWait(20);
  PaintCounter counter;
  bar.installEventFilter(&counter);
  QtUiHooks hooks(&bar);
  hooks.PostStatusText("Disegno");
  EXPECT_EQ(bar.currentMessage(), QStringLiteral("Disegno"));
  EXPECT_EQ(counter.paints, 0);
  QCoreApplication::processEvents();
  EXPECT_GT(counter.paints, 0);
  counter.paints = 0;
  hooks.SetStatusText("Pronto");
  EXPECT_EQ(bar.currentMessage(), QStringLiteral("Pronto"));
  EXPECT_GT(counter.paints, 0);
}

TEST(UiHooks, HelpShowsTheTopicPageOrANote) {
  EnsureTestApplication();
  TestResources res;
  res.Write("help/413.html", "<html><head><title>Configurazione</title></head><body>Aiuto</body></html>");
  RecordingHooks hooks;
  EXPECT_FALSE(ShowHelpTopic(414));
  ASSERT_EQ(hooks.status_texts().size(), 1u);
  EXPECT_NE(hooks.status_texts()[0].find("414"), std::string::npos);
  EXPECT_EQ(HelpWindow(), nullptr);

  // F1 in a dialog shows the topic the dialog set.
  res.Write("dialogs/450.txt", "dialog 450 \"Parametri\"\nedit 1063\nbutton 1 \"OK\"\n");
  Dialog dlg(450);
  ASSERT_TRUE(dlg.Create());
  SetHelpContext(413);
  QTest::keyClick(dlg.Item(1063), Qt::Key_F1);
  ASSERT_NE(HelpWindow(), nullptr);
  EXPECT_TRUE(HelpWindow()->isVisible());
  EXPECT_EQ(HelpWindow()->windowTitle(), QStringLiteral("Configurazione"));
  delete HelpWindow();
  SetHelpContext(0);
}

TEST(UiHooks, CapturesHaveTheAskedSize) {
  EnsureTestApplication();
  QWidget w;
  w.resize(64, 48);
  w.show();
  EXPECT_EQ(CaptureWindow(&w).size(), QSize(64, 48));
  EXPECT_EQ(CaptureScreenRect(QRect(0, 0, 30, 20)).size(), QSize(30, 20));
  EXPECT_FALSE(ScreenRect().isEmpty());
}

TEST(UiHooks, FileFiltersAndDefaultExtensions) {
  // A description that names its patterns shows them once.
  EXPECT_EQ(QtFilterOf("Immagini (*.*)|*.*||"), "Immagini (*.*)");
  EXPECT_EQ(QtFilterOf("Rete stradale (*.dat)|*.dat|Tutti|*.a;*.b||"), "Rete stradale (*.dat);;Tutti (*.a *.b)");
  EXPECT_EQ(QtFilterOf("Immagini (bmp vec)|*.bmp; *.vec||"), "Immagini (bmp vec) (*.bmp *.vec)");
  EXPECT_EQ(QtFilterOf("Immagini (*.bmp;*.gif)|*.bmp; *.gif||"), "Immagini (*.bmp *.gif)");
  EXPECT_EQ(WithDefaultExtension("/a/b", "dat"), "/a/b.dat");
  EXPECT_EQ(WithDefaultExtension("/a.b/c", "dat"), "/a.b/c.dat");
  EXPECT_EQ(WithDefaultExtension("/a/c.txt", "dat"), "/a/c.txt");

  struct Answers : CommonDialogHooks {
    int File(FileDialogRequest& r) override {
      r.path = "/tmp/export";
      return IDOK;
    }
  } answers;
  CommonDialogHooks* previous = SetCommonDialogHooks(&answers);
  FileDialogRequest save;
  save.open = false;
  save.default_ext = "txt";
  save.filter = "*.txt|*.txt||";
  EXPECT_EQ(RunFileDialog(save), IDOK);
  EXPECT_EQ(save.path, "/tmp/export.txt");
  SetCommonDialogHooks(previous);
}

}  // namespace
}  // namespace tebin
