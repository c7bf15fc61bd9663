// The screen capture takes its picture once its own dialog is gone: the
// dialog hidden and the windows it covered given their paint first.
#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

#include <filesystem>

#include "app/screen_capture.h"
#include "rastermap/image_draw/dib_draw.h"
#include "tests/app/app_fixture.h"
#include "tests/support/next_modal.h"
#include "tebin/res/control_ids.h"

namespace tebin::screen_capture_test {
namespace {

// A screen of 64 x 48 pixels that notes, at each grab, what was on it.
class WatchedScreen : public ScreenGrabber {
 public:
  std::function<void()> on_grab;
  int grabs = 0;
  gdi::Size ScreenSize() override { return {64, 48}; }
  gdi::Bitmap Grab(const gdi::Rect& r) override {
    ++grabs;
    if (on_grab) on_grab();
    QImage image(std::max(r.Width(), 1), std::max(r.Height(), 1), QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return gdi::Bitmap::FromImage(image);
  }
};

// Counts the paints of a window.
class PaintCount : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class ScreenCaptureTest : public testing::AppFixture {};

TEST_F(ScreenCaptureTest, ThePictureIsTakenOnceTheDialogIsGoneAndTheWindowsRepainted) {
  StartApp();
  QWidget* main = app_->main_window();
  main->resize(40, 30);
  main->show();
  testing::Settle();
  WatchedScreen screen;
  SetScreenGrabber(&screen);
  PaintCount painted;
  main->installEventFilter(&painted);
  const std::string file = sets_.path() + "schermo.bmp";

  const struct {
    const char* name;
    int area;
  } cases[] = {{"Finestra precedente", kCapturePreviousWindow},
               {"Finestra Principale", kCaptureMainWindow},
               {"Intero schermo", kCaptureWholeScreen}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file);
    int paints_at_ok = -1, paints_at_grab = -1;
    bool dialog_shown_at_grab = true;
    screen.grabs = 0;
    screen.on_grab = [&] {
      paints_at_grab = painted.paints;
      dialog_shown_at_grab = false;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<CScreenCaptureDlg*>(w) && w->isVisible()) dialog_shown_at_grab = true;
    };
    testing::OnNextModal([&](Dialog* d) {
      d->SetItemText(res::kCtlIdFileName, file);
      d->CheckRadioButton(res::kCtlIdFirstArea, res::kCtlIdFirstArea + 4, res::kCtlIdFirstArea + c.area);
      // The part of the main window the dialog covered is to be painted
      // again once the dialog goes.
      main->update();
      paints_at_ok = painted.paints;
      qobject_cast<QAbstractButton*>(d->Item(IDOK))->click();
    });
    RunScreenCapture(main);

    EXPECT_EQ(screen.grabs, 1);
    EXPECT_FALSE(dialog_shown_at_grab);
    EXPECT_GT(paints_at_grab, paints_at_ok) << "the windows under the dialog were not painted again first";
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(hooks_.boxes().empty()) << hooks_.boxes().front().text;
  }
  main->removeEventFilter(&painted);
  SetScreenGrabber(nullptr);
}

}  // namespace
}  // namespace tebin::screen_capture_test
