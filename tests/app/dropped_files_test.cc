// Files dropped on the main window while two sets are open: the drop is
// taken as a copy, so that no file manager moves the person's file; a file
// that is no map set gets the message Cartine > Apri gives it, and every
// window stays as it was.
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDropEvent>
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
  std::vector<Qt::WindowStates> ChildStates() {
    std::vector<Qt::WindowStates> states;
    for (ChildFrame* child : app_->main_window()->Children()) states.push_back(child->windowState());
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

TEST_F(DroppedFilesTest, AGoodSetDroppedOpensAsACopy) {
  ASSERT_NE(Open("liechtenstein"), nullptr);
  const std::string monaco = CopySample("monaco");
  EXPECT_EQ(Drop(monaco), Qt::CopyAction);
  EXPECT_EQ(app_->main_window()->Children().size(), 2u);
}

}  // namespace
}  // namespace tebin
