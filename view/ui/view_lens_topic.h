// The map view's magnifiers: the lens (a 300-pixel circle under the mouse
// that shows the map one zoom step finer) and the drawing of the field
// glass window around a point of the view.
#pragma once

#include <QPoint>
#include <QRect>

#include "view/ui/view_topic.h"
#include "view/viewport/map_transform.h"

namespace tebin {

class ViewLensTopic final : public ViewTopic {
 public:
  static constexpr int kLensSize = 300;
  static constexpr int kRimWidth = 8;

  explicit ViewLensTopic(CKestrinView& view) : ViewTopic(view) {}

  void BindCommands() override;
  void EraseBeforeScroll() override;
  bool StaysInPlace() const override { return on_; }
  void DrawOverPicture(gdi::DeviceContext* dc) override;

  bool on() const { return on_; }
  void Toggle();
  // Takes the lens off where it was and, with `draw`, draws it at the last
  // mouse point.
  void Draw(gdi::DeviceContext* dc, bool draw);
  // A left click while the lens is on: at its centre the view zooms in one
  // step, elsewhere the lens moves there.
  void OnClick(QPoint point);

  double field_glass_scale() const { return field_glass_scale_; }
  void SetFieldGlassScale(double scale) { field_glass_scale_ = scale; }
  void DrawFieldGlass(gdi::DeviceContext* dc, const QRect& area, int header, WindowPoint point);

 private:
  // The lens square on the window, and what it covers with its rim (the
  // pen is centred on the circle, half of it outside the square).
  QRect WindowRect() const;
  QRect CoveredRect() const;

  bool on_ = false;
  bool drawn_ = false;
  QRect rect_;  // left and top plus the scroll positions
  bool busy_ = false;
  double field_glass_scale_ = 200000.0;
  WindowPoint field_glass_point_{0, 0};
};

}  // namespace tebin
