// The map view's measuring tools: the graduated ruler laid over the map and
// the measurer's polyline with its rubber line, distance tip and scrolling
// at the window's edges.
#pragma once

#include <memory>
#include <string>

#include <QPoint>
#include <QRect>

#include "view/tools/measure_tool.h"
#include "view/tools/ruler.h"
#include "view/ui/view_tool_tip.h"
#include "view/ui/view_topic.h"

namespace tebin {

class ViewMeasureTopic final : public ViewTopic, private RulerHost, private MeasureHost {
 public:
  explicit ViewMeasureTopic(CKestrinView& view) : ViewTopic(view) {}

  void BindCommands() override;
  void EraseBeforeScroll() override { EraseRubberLine(); }
  bool StaysInPlace() const override { return ruler_.shown(); }
  void DrawOverPicture(gdi::DeviceContext* dc) override;

  void OnRuler();
  void OnMeasurer();
  // Takes the measurer down with its polyline.
  void EndMeasurer();
  bool ruler_shown() const { return ruler_.shown(); }
  const CRuler& ruler() const { return ruler_; }
  bool measurer_on() const { return measurer_ != nullptr; }
  const CMeasureTool* measurer() const { return measurer_.get(); }
  // The measurer's distance tip; empty without the measurer.
  std::string TipText() const;
  // Takes the rubber line off the backing image; true when one was shown.
  bool EraseRubberLine();
  // The view's zoom changed.
  void OnRescaled();

  // Mouse and keys, in the order the input topic calls them.
  void OnLButtonDown(QPoint p);
  void OnLButtonUp(QPoint p);
  // True when a double click hid the ruler.
  bool OnLButtonDblClk(QPoint p);
  void OnRButtonUp();
  void DragRuler(QPoint p);
  void MeasurerMouseMove(QPoint p);
  // True when the key was the measurer's.
  bool OnKeyUp(int virtual_key);
  // While the pointer rests near an edge the measurer keeps scrolling.
  void RepeatEdgeMove();

 private:
  // RulerHost, MeasureHost.
  void InvalidateWindowRect(const gdi::Rect& rect) override;
  void InvalidateView(bool erase) override;

  CRuler ruler_;
  QRect ruler_drag_area_;  // where the ruler stood when the drag began
  std::unique_ptr<CMeasureTool> measurer_;
  std::unique_ptr<ViewToolTip> measurer_tip_;
  bool edge_move_posted_ = false;
};

}  // namespace tebin
