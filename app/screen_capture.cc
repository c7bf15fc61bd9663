#include "app/screen_capture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>

#include "app/current_objects.h"
#include "rastermap/image_draw/dib_draw.h"
#include "rastermap/map/map_texts.h"
#include "tebin/core/hooks.h"
#include "app/main_frame.h"
#include "tebin/ui/help.h"
#include "view/ui/kestrin_view.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {
namespace {


QRect OnScreenOr(const QRect& window, const QRect& screen) { return window.left() < 0 ? screen : window; }

// Lets the screen lose `gone`, a window just hidden: the window system takes
// it away and the windows it covered paint that part again, before a
// picture of the screen is taken.
void LetTheScreenSettle(QWidget* gone) {
  constexpr int kLongestWaitMs = 500;
  constexpr int kRepaintMs = 100;
  QElapsedTimer waited;
  waited.start();
  const auto still_shown = [gone] {
    const QWindow* handle = gone->windowHandle();
    return gone->isVisible() || (handle && handle->isExposed());
  };
  while (still_shown() && waited.elapsed() < kLongestWaitMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  const qint64 gone_at = waited.elapsed();
  while (waited.elapsed() - gone_at < kRepaintMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
}

}  // namespace

QRect CaptureRectFor(int area, const QRect& owner_window, const QRect& main_window, const QRect& screen,
                     const QRect& typed_part) {
  switch (area) {
    case kCapturePreviousWindow: return OnScreenOr(owner_window, screen);
    case kCaptureMainWindow: return OnScreenOr(main_window, screen);
    case kCaptureScreenPart: return typed_part;
    default: return screen;
  }
}

bool SaveScreenRect(const QRect& screen_rect, const std::string& path, bool sixteen_colours) {
  CDibDraw writer;
  const gdi::Bitmap bitmap = writer.CaptureScreenRect(
      gdi::Rect{screen_rect.left(), screen_rect.top(), screen_rect.right() + 1, screen_rect.bottom() + 1});
  if (bitmap.IsNull()) return false;
  const uint32_t written = sixteen_colours ? writer.SaveBitmap16(bitmap, path, 0, nullptr)
                                           : writer.SaveBitmap(bitmap, path, 0, nullptr);
  return written != 0;
}

CScreenCaptureDlg::CScreenCaptureDlg(QWidget* owner) : Dialog(res::kDlgScreenCapture, nullptr), owner_(owner) {}

void CScreenCaptureDlg::DoDataExchange(DataExchange& dx) {
  dx.Text(res::kCtlIdFileName, file_name_);
  dx.Int(res::kCtlScreenCaptureX1Edit, x1_);
  dx.Int(res::kCtlScreenCaptureX2Edit, x2_);
  dx.Int(res::kCtlScreenCaptureY1Edit, y1_);
  dx.Int(res::kCtlScreenCaptureY2Edit, y2_);
  dx.Radio(res::kCtlIdFirstColour, colours_);
  dx.Radio(res::kCtlIdFirstArea, area_);
}

void CScreenCaptureDlg::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
  if (area_ == kCaptureClientArea) client_area_ = 1;
}

void CScreenCaptureDlg::SaveChosenArea() {
  if (area_ == kCaptureClientArea) return;
  LetTheScreenSettle(this);
  auto* main = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame));
  const QRect main_rect = main ? main->frameGeometry() : ScreenRect();
  const QRect owner_rect = owner_ ? owner_->window()->frameGeometry() : main_rect;
  const QRect typed(QPoint(static_cast<int>(x1_), static_cast<int>(y1_)),
                    QPoint(static_cast<int>(x2_) - 1, static_cast<int>(y2_) - 1));
  if (!SaveScreenRect(CaptureRectFor(area_, owner_rect, main_rect, ScreenRect(), typed), file_name_, colours_ == 1))
    ShowMessageBox(CannotWriteImageText(file_name_), MB_OK | MB_ICONSTOP);
}

void RunScreenCapture(QWidget* window) {
  CScreenCaptureDlg dialog(window);
  if (dialog.DoModal() != IDOK) return;
  if (!dialog.client_area_chosen()) {
    dialog.SaveChosenArea();
    return;
  }
  // Only the map view keeps a picture of its own client area; other windows
  // ignore the choice.
  for (QWidget* w = window; w; w = w->parentWidget()) {
    if (auto* view = dynamic_cast<CKestrinView*>(w)) {
      view->SaveClientCapture(dialog.file_name(), dialog.sixteen_colours());
      return;
    }
  }
}

}  // namespace tebin
