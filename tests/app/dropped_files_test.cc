// Files dropped on the main window while two sets are open: the drop is
// taken as a copy, so that no file manager moves the person's file; a file
// that is no map set gets the message Cartine > Apri gives it, and every
// window stays as it was.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QUrl>

#include "app/main_frame.h"
#include "tests/app/route_app_fixture.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

class DroppedFilesTest : public testing::RouteAppFixture {
 protected:
  // Drops `path` on the main window's middle as a file manager offers it: a
  // move proposed, copy and link allowed. Returns the action taken.
  Qt::DropAction Drop(const std::string& path) {
    CMainFrame* frame = app_->main_window();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    const QPointF at(frame->width() / 2, frame->height() / 2);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(frame, &drop);
    EXPECT_TRUE(drop.isAccepted());
    const Qt::DropAction taken = drop.dropAction();
    QApplication::processEvents();
    return taken;
  }
  // Minimised, maximised or neither: which window has the focus aside.
  std::vector<Qt::WindowStates> ChildStates() {
    std::vector<Qt::WindowStates> states;
    for (ChildFrame* child : app_->main_window()->Children())
      states.push_back(child->windowState() & ~Qt::WindowActive);
    return states;
  }
  testing::TempDir files_;
};

TEST_F(DroppedFilesTest, ABadFileIsCopiedNotMovedAndLeavesEveryWindowAsItWas) {
  CKestrinDoc* vaduz = Open("liechtenstein");
  CKestrinDoc* monaco = Open("monaco");
  ASSERT_NE(vaduz, nullptr);
  ASSERT_NE(monaco, nullptr);
  const std::string bad = files_.path() + "bad.ktr";
  std::ofstream(bad) << "this is not a map set\n";
  // What Cartine > Apri says of it.
  const size_t before_open = hooks_.boxes().size();
  EXPECT_EQ(app_->OpenDocumentFile(bad), nullptr);
  QApplication::processEvents();
  ASSERT_EQ(hooks_.boxes().size(), before_open + 1);
  const std::string said = hooks_.boxes().back().text;

  const std::vector<Qt::WindowStates> states = ChildStates();
  const Qt::WindowStates main_state = app_->main_window()->windowState();
  ChildFrame* active = app_->main_window()->ActiveChild();
  const size_t before_drop = hooks_.boxes().size();
  EXPECT_EQ(Drop(bad), Qt::CopyAction);
  ASSERT_EQ(hooks_.boxes().size(), before_drop + 1);
  EXPECT_EQ(hooks_.boxes().back().text, said);
  EXPECT_EQ(ChildStates(), states);
  EXPECT_EQ(app_->main_window()->windowState(), main_state);
  EXPECT_EQ(app_->main_window()->ActiveChild(), active);
  EXPECT_EQ(app_->main_window()->Children().size(), 2u);
  std::ifstream kept(bad);
  EXPECT_TRUE(kept.good()) << "the dropped file stays where it was";
}

// The box takes the focus from the program and gives it back, as it does
// under a window manager: the set that failed to open must not show itself
// over the maximised windows meanwhile.
TEST_F(DroppedFilesTest, WhileTheBoxIsUpTheMaximisedWindowsStayInSight) {
  ASSERT_NE(Open("liechtenstein"), nullptr);
  ASSERT_NE(Open("monaco"), nullptr);
  CMainFrame* frame = app_->main_window();
  frame->ActiveChild()->showMaximized();
  QApplication::processEvents();
  const std::vector<ChildFrame*> open = frame->Children();
  const std::vector<Qt::WindowStates> states = ChildStates();
  const std::string bad = files_.path() + "bad.ktr";
  std::ofstream(bad) << "this is not a map set\n";
  std::vector<std::string> seen;
  hooks_.WhileBoxIsUp([&] {
    QEvent away(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &away);
    QEvent back(QEvent::ApplicationActivate);
    QApplication::sendEvent(qApp, &back);
    for (QMdiSubWindow* w : frame->mdi_area()->subWindowList())
      if (w->isVisible() && std::find(open.begin(), open.end(), w) == open.end()) seen.push_back("a passing window");
    if (ChildStates() != states) seen.push_back("the open windows changed state");
  });
  EXPECT_EQ(Drop(bad), Qt::CopyAction);
  hooks_.WhileBoxIsUp(nullptr);
  EXPECT_TRUE(seen.empty()) << seen.front();
  EXPECT_EQ(ChildStates(), states);
}

TEST_F(DroppedFilesTest, AGoodSetDroppedOpensAsACopy) {
  ASSERT_NE(Open("liechtenstein"), nullptr);
  const std::string monaco = CopySample("monaco");
  EXPECT_EQ(Drop(monaco), Qt::CopyAction);
  EXPECT_EQ(app_->main_window()->Children().size(), 2u);
}

}  // namespace
}  // namespace tebin
