// The lateral bar of the main frame: overview, pad, scale box and the
// itinerary's scroll bar. "Barra laterale" (32978) shows and hides it; the
// map views reach it through the global object slot of the lateral bar.
#pragma once

#include <memory>

#include "app/frame_topic.h"
#include "tebin/res/command_ids.h"

namespace tebin {

class CDocData;
class CLateralBar;

// Moves the selection of the itinerary report that `data`'s route shows
// (the driving network's report when another network drives the route):
// the lateral bar's codes 0-6 (row up, row down, page up, page down, first,
// last, the row at `position`). Nothing with no data or an empty report.
void ScrollItinerary(CDocData* data, int code, int position);

class FrameLateralTopic final : public FrameTopic {
 public:
  enum : int { kCmdLateralBar = res::kCmdLateralBar };

  FrameLateralTopic();
  ~FrameLateralTopic() override;
  void Bind(CMainFrame* frame) override;
  void OnLanguageChanged() override;

  // Null until the bar is first shown.
  CLateralBar* bar() const { return bar_.get(); }
  bool shown() const;
  void Toggle();

 private:
  CMainFrame* frame_ = nullptr;
  std::unique_ptr<CLateralBar> bar_;
};

}  // namespace tebin
