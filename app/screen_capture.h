// CScreenCaptureDlg: the screen capture (dialog 126) that a Ctrl+double-click
// opens on almost every window. It saves the window the request came from,
// the main window, the whole screen or a typed part of it as a Windows
// bitmap, in 256 or 16 colours, once the dialog is gone from the screen.
// For "Area Cliente" it only reports the choice: the window that asked saves
// its own client area.
#pragma once

#include <cstdint>
#include <string>

#include <QPointer>
#include <QRect>

#include "tebin/ui/dialog.h"

namespace tebin {

enum CaptureArea : int {
  kCapturePreviousWindow = 0,
  kCaptureMainWindow = 1,
  kCaptureWholeScreen = 2,
  kCaptureScreenPart = 3,
  kCaptureClientArea = 4,
};

// The screen rectangle of an area choice (not the client area): a window
// whose left edge is off the screen gives the whole screen; the typed part
// is (x1, y1)-(x2, y2).
QRect CaptureRectFor(int area, const QRect& owner_window, const QRect& main_window, const QRect& screen,
                     const QRect& typed_part);

// Copies `screen_rect` of the screen and writes it to `path` as a Windows
// bitmap (type 0), at 16 colours or in the bitmap's own depth. False when
// the screen cannot be read or the file written (the image writer says why).
bool SaveScreenRect(const QRect& screen_rect, const std::string& path, bool sixteen_colours);

class CScreenCaptureDlg : public Dialog {
 public:
  // `owner`: the window the capture was asked from (or null: the main window).
  explicit CScreenCaptureDlg(QWidget* owner = nullptr);

  const std::string& file_name() const { return file_name_; }
  bool sixteen_colours() const { return colours_ == 1; }
  int area() const { return area_; }
  bool client_area_chosen() const { return client_area_ != 0; }
  // After the dialog ended with OK: once it is gone from the screen and the
  // windows it covered are painted again, saves the area chosen (not the
  // client area, which the window that asked saves itself); the image
  // writer's message when the file cannot be written.
  void SaveChosenArea();

 protected:
  void DoDataExchange(DataExchange& dx) override;
  void OnOK() override;

 private:
  QPointer<QWidget> owner_;  // may go while the screen settles
  std::string file_name_;
  uint32_t x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
  int colours_ = 0;  // 0 "256 Colori", 1 "16 Colori"
  int area_ = 0;
  int client_area_ = 0;
};

// Opens the capture dialog for `window`; a map view saves its own client
// area when that is chosen. Installed as the Ctrl+double-click hook.
void RunScreenCapture(QWidget* window);

}  // namespace tebin
