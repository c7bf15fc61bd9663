// A circle inverted into the map view's picture for a moment (the
// maintenance panel's preview of a pick radius around a window point).
// Inverting it again takes it off. A redraw or a scroll of the picture takes
// it off first and forgets it, so that the next circle never inverts an old
// one back onto a picture drawn without it.
#pragma once

#include <QPoint>
#include <QRect>

namespace tebin {

class CKestrinView;
namespace gdi {
class DeviceContext;
}

class PreviewCircle {
 public:
  explicit PreviewCircle(CKestrinView& view) : view_(view) {}
  PreviewCircle(const PreviewCircle&) = delete;
  PreviewCircle& operator=(const PreviewCircle&) = delete;

  // Takes off the circle shown and, for a radius above 0, shows one of
  // `radius` pixels about `centre` (window coordinates).
  void Show(QPoint centre, int radius);
  // Takes the circle shown off the picture; nothing when none is shown.
  void Erase();
  bool shown() const { return radius_ > 0; }

 private:
  void Invert(gdi::DeviceContext* dc) const;
  // The pixels the circle covers, its one-pixel pen included.
  QRect Bounds() const;

  CKestrinView& view_;
  QPoint centre_;
  int radius_ = 0;  // 0: none shown
};

}  // namespace tebin
