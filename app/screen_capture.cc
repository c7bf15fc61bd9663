#include "app/screen_capture.h"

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
  if (area_ == kCaptureClientArea) {
    client_area_ = 1;
    return;
  }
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
  if (dialog.DoModal() != IDOK || !dialog.client_area_chosen()) return;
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
