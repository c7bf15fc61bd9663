// CLateralBar: the narrow bar docked at the left of the main frame (template
// 211). From the top: an overview of the whole map set with a dashed cross
// at the current view, a pad that scrolls the view while the mouse rests on
// it, the itinerary's scroll bar and buttons, the scale box and the image
// buttons of frequent commands (their ids go to the frame as commands).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QTimer>

#include "tebin/ui/frame.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CKestrinView;

class CLateralBar : public DialogBar {
 public:
  enum : int {
    kTemplate = res::kDlgLateralBar,
    kOverview = res::kCtlOverview,
    kPad = res::kCtlLateralBarLabel,
    kRouteScroll = res::kCtlRouteScroll,
    kPrevious = res::kCtlPrevious,
    kNext = res::kCtlLateralBarNext,
    kScaleBox = res::kCtlLateralBarScaleBox,
    kRouteLabel = res::kCtlLateralBarRouteLabel,
    kScaleLabel = res::kCtlLateralBarScaleLabel,
  };
  // Consecutive mouse moves over the overview (the pad) that ask for its
  // tutorial hint.
  enum : int { kHintMoves = 50, kOverviewHint = 1, kPadHint = 2 };
  // How the itinerary moves (the route scroll bar and its two buttons).
  enum ItineraryMove : int {
    kLineLeft = 0, kLineRight = 1, kPageLeft = 2, kPageRight = 3, kFirstLine = 4, kLastLine = 5, kThumb = 6
  };

  CLateralBar();
  ~CLateralBar() override;

  // Creates the bar on the frame; false (and `created` stays 0) when the
  // dialog bar cannot be made.
  bool Create(FrameWindow* frame);
  bool created() const { return created_ != 0; }

  // The overview picture made by a map view: map pixels per 10000 picture
  // pixels and the map point of its top-left corner.
  void SetOverview(bool valid, int width, int height, const QImage* picture, double scale, int32_t origin_x,
                   int32_t origin_y);
  // The map point the cross marks; a repaint only when it moved.
  void SetViewMark(int32_t x, int32_t y);
  // The current view's scale in the scale box ("%ld" with thousands dots),
  // whichever view asks: one behind it, laid out again as the windows
  // change places, must not put its own there.
  void ShowScale();
  // What the bar shows before any set: no overview, the template's scales.
  void ShowNoSet();

  // What the overview shows: the picture, the part of it the set covers,
  // its scale and the map point of its top-left corner.
  bool overview_valid() const { return overview_valid_; }
  const QImage& overview() const { return overview_; }
  QSize overview_size() const { return {overview_width_, overview_height_}; }
  double overview_scale() const { return overview_scale_; }
  int32_t origin_x() const { return origin_x_; }
  int32_t origin_y() const { return origin_y_; }

  bool pad_scrolling() const { return pad_scrolling_; }
  int32_t mark_x() const { return mark_x_; }
  int32_t mark_y() const { return mark_y_; }
  int repaints() const { return repaints_; }
  // The map point under a pixel of the overview picture control.
  void OverviewToMap(int px, int py, int32_t* x, int32_t* y) const;

  // The route scroll bar follows the itinerary: its rows and the selected
  // one. Setting it moves nothing; the position call returns the previous
  // position.
  void SetRouteScrollRange(int minimum, int maximum);
  int SetRouteScrollPos(int position);
  // The scale box's list (the map set's own scales); an empty list gives
  // back the template's own, so a set without scales shows no other set's.
  void SetScaleList(const std::vector<std::string>& scales);
  // Asks for a tutorial hint (set by the frame's topic).
  void SetTutorial(std::function<void(int hint)> hint) { tutorial_ = std::move(hint); }

  // Routes the itinerary moves (set by the frame's topic).
  void SetItineraryMover(std::function<void(int code, int position)> mover) { mover_ = std::move(mover); }

 protected:
  bool OnInitDialog() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The current map view, null with no set open.
  CKestrinView* CurrentView() const;
  void PaintOverview(QWidget* control);
  void PaintPad(QWidget* control);
  void OverviewClicked(QPoint at);
  void PadClicked(QPoint at);
  // One scroll step for the mouse at `at` (pad coordinates); leaving the
  // pad ends pad scrolling.
  void PadStep(QPoint at);
  void ScaleChosen();
  void RouteScrolled(int code, int position, QWidget* bar);
  void Repaint();
  // Counts a move over the overview or the pad (neither: both start again).
  void CountMove(bool overview, bool pad);

  QImage overview_;
  double overview_scale_ = 10000;
  int32_t origin_x_ = 0;
  int32_t origin_y_ = 0;
  int32_t mark_x_ = 0;
  int32_t mark_y_ = 0;
  int overview_width_ = 93;
  int overview_height_ = 94;
  bool overview_valid_ = false;
  bool pad_scrolling_ = false;
  int created_ = 0;
  int repaints_ = 0;
  // Scrolling repeats on a timer while the mouse rests on the pad.
  QTimer pad_timer_;
  std::function<void(int, int)> mover_;
  std::function<void(int)> tutorial_;
  int overview_moves_ = 0;
  int pad_moves_ = 0;
  // The scale box's items as the template gives them.
  std::vector<std::string> template_scales_;
};

}  // namespace tebin
