/*
 * Sends command ids into a main frame and checks who answers: the active view is asked first, a
 * child frame comes before the main frame, and the application comes last. Handlers of the Logging
 * classes append "who:id" to one shared log, so a single comparison proves who ran, how often and
 * in what order. Update handlers are asked before a command runs, and the same route then serves
 * accelerators, menus, tool bars and dialog bars. Where a test uses text templates, it writes them
 * before it builds a Shell and loads menus or bars, because loading reads what was written.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "tests/support/recording_hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/document.h"
#include "tebin/ui/frame.h"
#include "tebin/ui/qt_hooks.h"
#include "tebin/ui/qt_text.h"
#include "tests/platform/ui_test_util.h"

namespace tebin {
namespace {

using testing::EnsureTestApplication;
using testing::RecordingHooks;
using testing::TestResources;

// Who ran each command, in order.
std::vector<std::string>* g_log = nullptr;

void Log(const std::string& who, int id) { g_log->push_back(who + ":" + std::to_string(id)); }

// Shares 5000 with the other classes, to show who is asked first, and is the only one to handle
// 5001 and 5010. For 5003 it has an update rule but no handler, so it can switch off a command
// that the main frame runs.
class LoggingDoc : public Document {
 public:
  LoggingDoc() {
    OnCommand(5000, [] { Log("doc", 5000); });
    OnCommand(5001, [] { Log("doc", 5001); });
    OnCommand(5010, [] { Log("doc", 5010); });
    OnUpdateCommand(5010, [this](CommandUi& ui) { ui.Enable(network_open); });
    OnUpdateCommand(5003, [this](CommandUi& ui) { ui.Enable(network_open); ui.SetCheck(1); });
  }
  bool network_open = false;
  std::vector<intptr_t> hints;
};

class LoggingView : public View {
 public:
  LoggingView() { OnCommand(5000, [] { Log("view", 5000); }); }
  // Keeps only the hint. Opening a document may already send some, so a test clears the list
  // before it compares.
  void OnUpdate(View* sender, intptr_t hint, void*) override { hints.push_back(hint); }
  std::vector<intptr_t> hints;
};

class LoggingChild : public ChildFrame {
 public:
  LoggingChild() {
    OnCommand(5000, [] { Log("child", 5000); });
    OnCommand(5002, [] { Log("child", 5002); });
  }
};

class LoggingFrame : public MdiFrame {
 public:
  LoggingFrame() {
    for (int id : {5000, 5002, 5003}) OnCommand(id, [id] { Log("main", id); });
    OnCommand(601, [] { Log("main", 601); });
    OnCommand(602, [] { Log("main", 602); });
  }
};

class LoggingApp : public Application {
 public:
  // 5000 is here to be beaten by the main frame; 5004 has no other handler, so it must travel the
  // whole route.
  LoggingApp() {
    for (int id : {5000, 5004}) OnCommand(id, [id] { Log("app", id); });
  }
};

// A shown main window with one kind of document. The log is declared first and so destroyed last,
// and the frame goes before the application it was given to. The destructor clears g_log before
// any of them goes, so no logging handler may run during that teardown.
struct Shell {
  Shell() {
    g_log = &log;
    app.SetMainFrame(&frame);
    app.AddDocTemplate(std::make_unique<DocTemplate>(
        0, [] { return std::make_unique<LoggingDoc>(); }, [] { return new LoggingChild; },
        [] { return new LoggingView; }));
    frame.resize(400, 300);
    frame.show();
  }
  ~Shell() { g_log = nullptr; }
  LoggingDoc* Open() { return static_cast<LoggingDoc*>(app.OpenDocumentFile({})); }

  std::vector<std::string> log;
  LoggingApp app;
  LoggingFrame frame;
};

// Each id has a different set of handlers, so each log entry settles one step of the order: 5000
// is known to all five classes, 5002 to the two frames, 5001 to the document alone.
TEST(UiCommands, CommandsRouteFromViewToApplication) {
  EnsureTestApplication();
  Shell shell;
  // Without a document only the frame and the application answer.
  EXPECT_TRUE(shell.frame.SendCommand(5000));
  EXPECT_FALSE(shell.frame.SendCommand(5001));
  LoggingDoc* doc = shell.Open();
  ASSERT_NE(doc, nullptr);
  // Without this the document's update rule would refuse 5003 in the loop below.
  doc->network_open = true;
  ASSERT_NE(shell.frame.GetActiveView(), nullptr);
  for (int id : {5000, 5001, 5002, 5003, 5004}) EXPECT_TRUE(shell.frame.SendCommand(id)) << id;
  EXPECT_FALSE(shell.frame.SendCommand(5999));
  // The first entry is from the call made before the document was opened, where the main frame
  // beat the application.
  EXPECT_EQ(shell.log, (std::vector<std::string>{"main:5000", "view:5000", "doc:5001", "child:5002", "main:5003",
                                                 "app:5004"}));
}

TEST(UiCommands, UpdateHandlersDecideAndADisabledCommandDoesNotRun) {
  EnsureTestApplication();
  Shell shell;
  LoggingDoc* doc = shell.Open();
  ASSERT_NE(doc, nullptr);
  // The document's update rule governs a command the main frame handles too.
  EXPECT_FALSE(shell.frame.QueryCommandState(5003).enabled());
  // False although the main frame has a handler: the refusal comes from the update rule, before
  // any handler is called.
  EXPECT_FALSE(shell.frame.SendCommand(5003));
  EXPECT_FALSE(shell.frame.SendCommand(5010));
  EXPECT_TRUE(shell.log.empty());
  doc->network_open = true;
  const CommandUi ui = shell.frame.QueryCommandState(5003);
  EXPECT_TRUE(ui.enabled());
  ASSERT_TRUE(ui.check().has_value());
  EXPECT_EQ(*ui.check(), 1);
  EXPECT_TRUE(shell.frame.SendCommand(5010));
  EXPECT_TRUE(shell.frame.SendCommand(5003));
  EXPECT_EQ(shell.log, (std::vector<std::string>{"doc:5010", "main:5003"}));
  // No handler anywhere: disabled.
  EXPECT_FALSE(shell.frame.QueryCommandState(5999).enabled());
}

// The entries differ in who can answer: 601 and 602 have a handler in the main frame, 5010 has one
// only while a document is open, and 33171 has none in these classes.
void WriteMenuResources(TestResources& res) {
  res.Write("menus/128.txt",
            "menu 128\n"
            "popup \"&File\"\n"
            "  item 601 \"&Apri...\\tCtrl+O\"\n"
            "  item 602 \"Aggiungi segmento\\tF4\"\n"
            "  item 5010 \"Salva\"\n"
            "end\n"
            "popup \"&Traffico\"\n"
            "  item 33171 \"Opzioni\"\n"
            "end\n");
  res.Write("accelerators/128.txt", "accelerators 128\nCtrl+O 601\nF4 602\nF5 5010\n");
}

TEST(UiCommands, AcceleratorKeepsWorkingAfterItsMenuEntryIsRemoved) {
  EnsureTestApplication();
  TestResources res;
  WriteMenuResources(res);
  Shell shell;
  ASSERT_TRUE(shell.frame.LoadFrame(128));
  ASSERT_NE(shell.frame.menu(), nullptr);
  QWidget* target = shell.frame.mdi_area();
  QTest::keyClick(target, Qt::Key_O, Qt::ControlModifier);
  QTest::keyClick(target, Qt::Key_F4);
  EXPECT_EQ(shell.log, (std::vector<std::string>{"main:601", "main:602"}));

  Menu* menu = shell.frame.menu();
  QMenu* file = menu->FindPopupWithCommand(602);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(menu->RemoveCommand(file, 602));
  EXPECT_EQ(menu->FindCommand(602), nullptr);
  EXPECT_FALSE(menu->RemoveCommand(file, 602));
  // 33171 is the one entry of the second popup. The whole popup goes with it, which leaves one
  // title in the menu bar.
  EXPECT_TRUE(menu->RemovePopupHolding(nullptr, 33171));
  EXPECT_EQ(shell.frame.menuBar()->actions().size(), 1);
  EXPECT_FALSE(menu->RemovePopupHolding(nullptr, 33171));  // already gone: unchanged

  shell.log.clear();
  QTest::keyClick(target, Qt::Key_F4);
  EXPECT_EQ(shell.log, (std::vector<std::string>{"main:602"}));

  // A key whose command is disabled runs nothing (no document: 5010 has no handler).
  shell.log.clear();
  QTest::keyClick(target, Qt::Key_F5);
  EXPECT_TRUE(shell.log.empty());
}

TEST(UiCommands, CharacterAcceleratorsMatchHoweverTheCharacterIsTypedAndRunOnce) {
  EnsureTestApplication();
  TestResources res;
  WriteMenuResources(res);
  // Replaces the table that WriteMenuResources wrote, so it must follow that call and precede
  // LoadFrame. Shift+F4 stands before F4 to show that a plain F4 passes over it.
  res.Write("accelerators/128.txt", "accelerators 128\nPlus 601\nMinus 602\nShift+F4 5010\nF4 602\n");
  Shell shell;
  ASSERT_TRUE(shell.frame.LoadFrame(128));
  // Deep in the window, as a map view is: each parent would see the press.
  auto* inner = new QWidget(new QWidget(shell.frame.mdi_area()));
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* ran;
  } cases[] = {
      {Qt::Key_Plus, Qt::NoModifier, "main:601"},
      {Qt::Key_Plus, Qt::ShiftModifier, "main:601"},   // Shift+= of a US keyboard
      {Qt::Key_Plus, Qt::KeypadModifier, "main:601"},
      {Qt::Key_Minus, Qt::KeypadModifier, "main:602"},
      {Qt::Key_F4, Qt::NoModifier, "main:602"},        // other keys compare Shift exactly
  };
  for (const auto& c : cases) {
    shell.log.clear();
    // The press starts two levels below the MDI area. Comparing the whole log catches a command
    // run again by a parent: two entries would not equal one.
    QTest::keyClick(inner, c.key, c.modifiers);
    EXPECT_EQ(shell.log, (std::vector<std::string>{c.ran})) << c.key << " " << c.modifiers;
  }
}

TEST(UiCommands, MenuEntriesAreUpdatedBeforeThePopupOpens) {
  EnsureTestApplication();
  TestResources res;
  WriteMenuResources(res);
  Shell shell;
  ASSERT_TRUE(shell.frame.LoadFrame(128));
  LoggingDoc* doc = shell.Open();
  ASSERT_NE(doc, nullptr);
  // The child frame shows its template's menu; this template has none.
  shell.frame.SetMenu(shell.frame.default_menu());
  QMenu* file = shell.frame.menu()->popup(0);
  QAction* save = shell.frame.menu()->FindCommand(5010);
  ASSERT_NE(save, nullptr);
  Q_EMIT file->aboutToShow();
  EXPECT_FALSE(save->isEnabled());
  doc->network_open = true;
  Q_EMIT file->aboutToShow();
  EXPECT_TRUE(save->isEnabled());
  // trigger() has an effect only on an enabled action, so this relies on the update just above.
  save->trigger();
  EXPECT_EQ(shell.log, (std::vector<std::string>{"doc:5010"}));
}

TEST(UiCommands, ToolBarButtonsAreUpdatedOnIdleAndRunTheirCommands) {
  EnsureTestApplication();
  TestResources res;
  // The separator takes an index too: 5000 is at 0, the separator at 1, 5010 at 2 and 5003 at 3.
  res.Write("toolbars/124.txt", "toolbar 124\nimage 21 18\nbutton 5000\nseparator\nbutton 5010\nbutton 5003\n");
  // One string serves two texts: what stands before the line break is the status text, what
  // follows is the tool tip.
  res.Write("strings/italian.txt", "5010\tSalva la rete\\nSalva\n");
  StringTable strings;
  ASSERT_TRUE(res.resources().LoadStrings(&strings));
  // LoadToolBar takes the texts from the current table, so the table must be set first. It is a
  // local object and is unset once the bar has them.
  SetCurrentStringTable(&strings);
  Shell shell;
  LoggingDoc* doc = shell.Open();
  ASSERT_NE(doc, nullptr);
  ToolBar bar(&shell.frame, 59392);
  ASSERT_TRUE(bar.LoadToolBar(124));
  SetCurrentStringTable(nullptr);
  EXPECT_FALSE(bar.LoadToolBar(125));
  ASSERT_EQ(bar.ButtonCount(), 4);
  EXPECT_EQ(bar.CommandToIndex(5010), 2);
  EXPECT_EQ(bar.ButtonAction(2)->statusTip(), QStringLiteral("Salva la rete"));
  EXPECT_EQ(bar.ButtonAction(2)->toolTip(), QStringLiteral("Salva"));
  shell.frame.IdleUpdate();
  EXPECT_FALSE(bar.ButtonAction(2)->isEnabled());
  // 5000 has a handler and no update rule, which is enough to enable it.
  EXPECT_TRUE(bar.ButtonAction(0)->isEnabled());
  doc->network_open = true;
  shell.frame.IdleUpdate();
  EXPECT_TRUE(bar.ButtonAction(2)->isEnabled());
  EXPECT_TRUE(bar.ButtonAction(3)->isChecked());
  bar.ButtonAction(0)->trigger();
  EXPECT_EQ(shell.log, (std::vector<std::string>{"view:5000"}));
  // A button turned into a wide separator leaves room for a box.
  bar.SetButtonInfo(3, 320, true, 162);
  shell.frame.addToolBar(&bar);
  bar.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(bar.ItemRect(3).width(), 162);
  EXPECT_EQ(bar.ButtonId(3), 320);
}

TEST(UiCommands, DialogBarButtonsAreFrameCommands) {
  EnsureTestApplication();
  TestResources res;
  res.Write("dialogs/700.txt",
            "dialog 700 \"\" at 0 0 60 60 child\n"
            "button 5000 \"Go\" at 2 2 40 14\n"
            "check 5003 \"On\" at 2 20 40 14 pushlike\n"
            "button 1649 \"<\" at 2 40 20 14\n");
  Shell shell;
  LoggingDoc* doc = shell.Open();
  DialogBar bar(700);
  int previous_clicks = 0;
  bar.BindCommand(1649, [&] { ++previous_clicks; });
  ASSERT_TRUE(bar.CreateBar(&shell.frame, Qt::LeftDockWidgetArea, 211));
  EXPECT_EQ(shell.frame.ControlBar(211), static_cast<QWidget*>(bar.dock()));
  bar.ItemAs<QPushButton>(5000)->click();
  bar.ItemAs<QPushButton>(1649)->click();
  EXPECT_EQ(shell.log, (std::vector<std::string>{"view:5000"}));
  EXPECT_EQ(previous_clicks, 1);
  shell.frame.IdleUpdate();
  EXPECT_FALSE(bar.Item(5003)->isEnabled());
  doc->network_open = true;
  shell.frame.IdleUpdate();
  EXPECT_TRUE(bar.Item(5003)->isEnabled());
  EXPECT_TRUE(bar.ItemAs<QPushButton>(5003)->isChecked());
  // No class in the route handles 1649, which would disable it; the bar's own binding keeps it
  // enabled through the idle update.
  EXPECT_TRUE(bar.Item(1649)->isEnabled());
  bar.DestroyBar();
  EXPECT_EQ(shell.frame.ControlBar(211), nullptr);
}

// Two tall bars at one side stand in a row, as at the top: stacked, they
// would make the window taller than a small screen.
TEST(UiCommands, BarsAtOneSideStandBesideEachOther) {
  EnsureTestApplication();
  TestResources res;
  res.Write("dialogs/701.txt",
            "dialog 701 \"\" at 0 0 60 250 child\n"
            "button 5000 \"Go\" at 2 2 40 14\n");
  Shell shell;
  shell.Open();
  DialogBar first(701), second(701);
  ASSERT_TRUE(first.CreateBar(&shell.frame, Qt::LeftDockWidgetArea, 211));
  ASSERT_TRUE(second.CreateBar(&shell.frame, Qt::LeftDockWidgetArea, 212));
  shell.frame.show();
  QApplication::processEvents();
  const QRect a = first.dock()->geometry(), b = second.dock()->geometry();
  // An equal top means one row. Bars lying on top of each other would pass this too, so the next
  // check makes sure they are apart.
  EXPECT_EQ(a.top(), b.top());
  EXPECT_FALSE(a.intersects(b)) << "the bars overlap";
  first.DestroyBar();
  second.DestroyBar();
}

TEST(UiCommands, StatusBarPanesAndTheStatusBarCommand) {
  EnsureTestApplication();
  StringTable strings;
  strings.Set(kIdsIdleMessage, "Pronto");
  strings.Set(ID_INDICATOR_CAPS, "MA");
  strings.Set(59148, "1:000000000");
  SetCurrentStringTable(&strings);
  Shell shell;
  // Pane id 0 takes the idle message and the other ids take their own strings. The table is read
  // here, so it can be unset right after.
  StatusBar* bar = shell.frame.CreateStatusBar({0, ID_INDICATOR_CAPS, 59148});
  SetCurrentStringTable(nullptr);
  ASSERT_EQ(bar->pane_count(), 3);
  EXPECT_EQ(bar->PaneText(0), "Pronto");
  EXPECT_EQ(bar->PaneText(1), "MA");
  EXPECT_EQ(bar->CommandToIndex(59148), 2);
  bar->SetPaneText(2, "1:250.000");
  EXPECT_EQ(bar->PaneText(2), "1:250.000");

  // The status functions go through the current hooks, and these write to this bar. The object is
  // local, so the previous hooks must be put back before it goes.
  QtUiHooks hooks(bar);
  UiHooks* previous = SetUiHooks(&hooks);
  SetStatusText("Riempimento della lista dei nomi");
  EXPECT_EQ(bar->PaneText(0), "Riempimento della lista dei nomi");
  EXPECT_TRUE(bar->pane(0)->toolTip().isEmpty()) << "a message that fits has no tip";
  // A message longer than the pane is cut there; its tip holds it whole.
  const std::string long_text = "2.1,  Orologio: 08:25:34,  " + std::string(400, 'x');
  SetStatusText(long_text);
  EXPECT_EQ(FromQString(bar->pane(0)->toolTip()), long_text);
  SetStatusText("Pronto");
  EXPECT_TRUE(bar->pane(0)->toolTip().isEmpty());
  ShowStatusProgress(10, "Calcolo");
  EXPECT_FALSE(bar->progress()->isHidden());
  StepStatusProgress(4);
  EXPECT_EQ(bar->progress()->value(), 4);
  HideStatusProgress();
  EXPECT_TRUE(bar->progress()->isHidden());
  SetUiHooks(previous);

  // The frame answers this command itself. A missing check reads as 0 here and as -1 below, so in
  // neither place can it pass for the expected value.
  EXPECT_TRUE(shell.frame.QueryCommandState(ID_VIEW_STATUS_BAR).check().value_or(0) == 1);
  EXPECT_TRUE(shell.frame.SendCommand(ID_VIEW_STATUS_BAR));
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(shell.frame.QueryCommandState(ID_VIEW_STATUS_BAR).check().value_or(-1), 0);
}

TEST(UiCommands, ViewsGetUpdateHintsAndTheLastFrameClosesTheDocument) {
  EnsureTestApplication();
  Shell shell;
  LoggingDoc* doc = shell.Open();
  ASSERT_NE(doc, nullptr);
  DocTemplate* t = doc->doc_template();
  ChildFrame* second = t->CreateNewFrame(doc, &shell.frame);
  second->ActivateFrame();
  ASSERT_EQ(doc->views().size(), 2u);
  auto* first_view = static_cast<LoggingView*>(doc->views()[0]);
  auto* second_view = static_cast<LoggingView*>(doc->views()[1]);
  first_view->hints.clear();
  second_view->hints.clear();
  doc->UpdateAllViews(first_view, 2);
  EXPECT_TRUE(first_view->hints.empty());
  EXPECT_EQ(second_view->hints, std::vector<intptr_t>{2});

  // Closing one of two frames leaves the document open.
  second->close();
  // The closed frame is deleted later, not at once. No event loop runs here, so the deletion is
  // delivered by hand before the counts are read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(t->documents().size(), 1u);
  EXPECT_EQ(doc->views().size(), 1u);

  // The last frame asks about unsaved changes; Cancel keeps everything.
  doc->SetModifiedFlag(true);
  RecordingHooks hooks;
  // Queued before the close, since the question is asked and answered inside it.
  hooks.QueueAnswer(IDCANCEL);
  auto* last = dynamic_cast<ChildFrame*>(first_view->parent_frame());
  ASSERT_NE(last, nullptr);
  last->close();
  ASSERT_EQ(hooks.boxes().size(), 1u);
  EXPECT_EQ(hooks.boxes()[0].flags & MB_TYPEMASK, MB_YESNOCANCEL);
  EXPECT_EQ(t->documents().size(), 1u);
  hooks.QueueAnswer(IDNO);
  last->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(t->documents().empty());
  EXPECT_TRUE(shell.frame.Children().empty());
}

}  // namespace
}  // namespace tebin
