// One topic of the map view's work: painting, scrolling and zoom, mouse and
// keys, the lens and field glass, the ruler and measurer, region selection,
// the settings. CKestrinView owns one of each, keeps its own entry points and
// forwards to them; a topic reaches the others through the view.
//
// The hooks below are called on every topic in the view's order. A layer
// drawn over the picture of maps and overlays (the view tools, the lens) is
// a topic with DrawOverPicture: the picture may come from the off-screen
// copy, a layer is drawn afresh on every repaint and capture.
#pragma once

namespace tebin {

class CKestrinView;
namespace gdi {
class DeviceContext;
}

// One window pixel covers zoom x kViewUnit map units.
inline constexpr double kViewUnit = 0.0001;

class ViewTopic {
 public:
  explicit ViewTopic(CKestrinView& view) : view_(view) {}
  virtual ~ViewTopic() = default;
  ViewTopic(const ViewTopic&) = delete;
  ViewTopic& operator=(const ViewTopic&) = delete;

  // Binds the topic's commands and their update rules on the view.
  virtual void BindCommands() {}
  // The content is about to move: takes off what does not move with it.
  virtual void EraseBeforeScroll() {}
  // True while the topic shows something that keeps its window place as the
  // content moves: a line scroll then draws the whole client again.
  virtual bool StaysInPlace() const { return false; }
  // Draws the topic's layer over the picture.
  virtual void DrawOverPicture(gdi::DeviceContext* dc) {}

 protected:
  CKestrinView& view_;
};

}  // namespace tebin
