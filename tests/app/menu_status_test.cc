// The main frame's menus and bars as a person meets them: a highlighted
// menu entry shows its command's status text, the idle text comes back as
// the menu closes, and a right click on a bar offers no menu of nameless
// entries.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "app/ktr_bars.h"
#include "tests/app/app_fixture.h"
#include "tebin/res/command_ids.h"
#include "tebin/ui/frame.h"
#include "tebin/ui/qt_text.h"

namespace tebin::menu_status_test {
namespace {

using testing::Settle;

class MenuStatusTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    doc_ = OpenSettled(CopySample("liechtenstein"));
    ASSERT_NE(doc_, nullptr);
    frame_ = app_->main_window();
    frame_->show();
    Settle();
  }

  // What the status bar's message pane shows now: a passing message over
  // the pane, or the pane's own text.
  std::string Shown() const {
    StatusBar* bar = frame_->status_bar();
    const QString message = bar->currentMessage();
    return message.isEmpty() ? bar->PaneText(0) : FromQString(message);
  }

  // Opens the pop-up of the menu bar that holds `id` (at any depth) and
  // highlights the entry, as the mouse over it does; null when not there.
  QMenu* Highlight(int id) {
    QAction* action = frame_->menu()->FindCommand(id);
    if (!action) return nullptr;
    std::vector<QMenu*> chain;
    for (QObject* o = action->parent(); o; o = o->parent())
      if (auto* menu = qobject_cast<QMenu*>(o)) chain.insert(chain.begin(), menu);
    // A pop-up made without a parent is found through the menu bar.
    if (chain.empty() || !frame_->menuBar()->actions().contains(chain.front()->menuAction())) {
      for (QAction* entry : frame_->menuBar()->actions()) {
        QMenu* top = entry->menu();
        if (!top) continue;
        for (QAction* a : top->actions())
          if (a == action || (a->menu() && a->menu()->actions().contains(action))) {
            chain.clear();
            chain.push_back(top);
            if (a != action) chain.push_back(a->menu());
          }
      }
    }
    if (chain.empty()) return nullptr;
    frame_->menuBar()->setActiveAction(chain.front()->menuAction());
    QApplication::processEvents();
    for (size_t i = 1; i < chain.size(); ++i) {
      chain[i - 1]->setActiveAction(chain[i]->menuAction());
      QApplication::processEvents();
    }
    chain.back()->setActiveAction(action);
    QApplication::processEvents();
    return chain.front();
  }

  CKestrinDoc* doc_ = nullptr;
  CMainFrame* frame_ = nullptr;
};

TEST_F(MenuStatusTest, AHighlightedEntryShowsItsStatusTextUntilTheMenuCloses) {
  const struct {
    int id;
    const char* shown;
  } cases[] = {
      {res::kCmdHelpDatabaseInformation, "Dettagli sul database"},
      {res::kCmdFileOpen, "Apri"},
      {res::kCmdToolbarNormal, "Normale"},  // in a pop-up of a pop-up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    ASSERT_EQ(Shown(), "Pronto");
    QMenu* top = Highlight(c.id);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(Shown(), c.shown);
    top->close();
    frame_->menuBar()->setActiveAction(nullptr);
    QApplication::processEvents();
    EXPECT_EQ(Shown(), "Pronto");
  }
  // The English module's texts, once the language is switched.
  ASSERT_TRUE(frame_->SendCommand(res::kCmdEnglish));
  Settle();
  QMenu* top = Highlight(res::kCmdHelpDatabaseInformation);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(Shown(), "Database details");
  top->close();
  frame_->menuBar()->setActiveAction(nullptr);
  QApplication::processEvents();
  EXPECT_EQ(Shown(), "Ready");
  ASSERT_TRUE(frame_->SendCommand(res::kCmdItalian));
  Settle();
}

// A right click on the tool bar or a docked bar: no menu with entries
// that name nothing.
TEST_F(MenuStatusTest, ARightClickOnABarOffersNoNamelessEntries) {
  ASSERT_TRUE(frame_->SendCommand(res::kCmdLateralBar));
  Settle();
  std::vector<QWidget*> bars{frame_->toolbar()};
  for (QDockWidget* dock : frame_->findChildren<QDockWidget*>())
    if (dock->isVisible()) bars.push_back(dock);
  ASSERT_GE(bars.size(), 2u) << "the tool bar and the lateral bar";
  for (QWidget* bar : bars) {
    SCOPED_TRACE(bar->objectName().toStdString());
    ASSERT_TRUE(bar->isVisible());
    const QPoint at(2, 2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
    QApplication::sendEvent(bar, &click);
    QApplication::processEvents();
    std::vector<std::string> nameless;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* menu = qobject_cast<QMenu*>(w);
      if (!menu || !menu->isVisible()) continue;
      for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->text().isEmpty()) nameless.push_back(menu->objectName().toStdString());
      menu->close();
    }
    EXPECT_TRUE(nameless.empty()) << nameless.size() << " entries without a name";
    EXPECT_TRUE(bar->isVisible());
  }
}

}  // namespace
}  // namespace tebin::menu_status_test
