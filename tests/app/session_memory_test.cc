// A long session opens and closes sets again and again: whatever a closed set
// owned (its frame, view, backing image, registry entries, widgets made for
// it) must go with it, and whatever a language switch replaces must go, or
// the program grows with every round.
#include <map>
#include <string>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>

#include "tests/app/app_fixture.h"
#include "app/kestrin_doc.h"
#include "app/main_frame.h"
#include "tebin/res/command_ids.h"
#include "tebin/ui/menus.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

using testing::AppFixture;

class SessionMemoryTest : public AppFixture {
 protected:
  // Opens the set, closes it as File > Close does and lets the event loop
  // run what the close left for it (the frames go by deferred delete).
  void OpenAndClose(const std::string& ktr) {
    auto* doc = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(ktr));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->network_open());
    EXPECT_EQ(CKestrinView::view_count(), 1);
    doc->OnCloseDocument();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Switches to English and back, as Visualizza > English and View >
  // Italiano do, and lets the event loop run the deletes left for it.
  void SwitchLanguageTwice(CMainFrame* frame) {
    ASSERT_TRUE(frame->SendCommand(res::kCmdEnglish));
    ASSERT_TRUE(frame->SendCommand(res::kCmdItalian));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // What is alive of the interface, by kind.
  static std::map<std::string, qsizetype> LiveObjects(CMainFrame* frame) {
    std::map<std::string, qsizetype> count;
    count["widgets"] = QApplication::allWidgets().size();
    for (QWidget* w : QApplication::allWidgets()) count["pop-up menus"] += qobject_cast<QMenu*>(w) != nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) count["actions"] += w->findChildren<QAction*>().size();
    const QList<QObject*> owned = frame->findChildren<QObject*>();
    count["objects of the main frame"] = owned.size();
    for (QObject* o : owned) count["menus of the main frame"] += dynamic_cast<Menu*>(o) != nullptr;
    return count;
  }

  size_t OpenDocuments() const {
    size_t count = 0;
    for (const auto& t : app_->doc_templates()) count += t->documents().size();
    return count;
  }
};

TEST_F(SessionMemoryTest, ClosedSetsLeaveNoFrameViewDocumentOrWidgetBehind) {
  CKestrinApp& app = StartApp();
  const std::string ktr = CopySample("liechtenstein");
  // The first round makes what lives for the program (bars, menus).
  OpenAndClose(ktr);
  const qsizetype widgets = QApplication::allWidgets().size();
  const qsizetype main_frame_objects = app.main_window()->findChildren<QObject*>().size();

  for (int round = 0; round < 3; ++round) OpenAndClose(ktr);

  EXPECT_EQ(CKestrinView::view_count(), 0);
  EXPECT_TRUE(app.main_window()->mdi_area()->subWindowList().empty());
  EXPECT_EQ(OpenDocuments(), 0u);
  EXPECT_EQ(QApplication::allWidgets().size(), widgets);
  EXPECT_EQ(app.main_window()->findChildren<QObject*>().size(), main_frame_objects);
}

// Each language switch builds the menus, bars and windows it shows anew in
// the other language: what it replaces goes, or every switch leaves it
// behind for the program's whole life.
TEST_F(SessionMemoryTest, LanguageSwitchesLeaveNoMenuOrWindowBehind) {
  ASSERT_NE(OpenSettled(CopySample("liechtenstein")), nullptr);
  CMainFrame* frame = app_->main_window();
  // The bars a switch builds again on show too.
  ASSERT_TRUE(frame->SendCommand(res::kCmdLateralBar));
  ASSERT_TRUE(frame->SendCommand(res::kCmdToolbarRoutes));
  // The first round makes what lives for the program.
  SwitchLanguageTwice(frame);
  const std::map<std::string, qsizetype> alive = LiveObjects(frame);

  for (int round = 0; round < 4; ++round) SwitchLanguageTwice(frame);

  EXPECT_EQ(LiveObjects(frame), alive);
}

}  // namespace
}  // namespace tebin
