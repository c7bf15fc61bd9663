// The lateral bar of the main frame: overview, pad, scale box and the
// itinerary's scroll bar. "Barra laterale" (32978) shows and hides it; the
// map views reach it through the global object slot of the lateral bar.
#pragma once

#include <memory>
#include <string>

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
  bool shown() const { return shown_ != 0; }
  // "Barra laterale": shows or hides the bar, making it the first time.
  void Toggle();
  // Hides the bar when it is shown (the last map view closed).
  void Hide();
  // Shows the bar, making it when needed (a map set that kept it shown).
  void Show();
  // The last set closed: the bar goes back to what it shows at the start.
  void ShowNoSet();
  // The scale box lists the [SCALES] of this map set (the template's list
  // stays for a set without one).
  void FillScales(const std::string& map_set_path);

  // The itinerary's scroll bar: kept until the bar exists. The position
  // call returns the previous position, 0 while the values are only kept.
  void SetRouteScrollRange(int minimum, int maximum);
  int SetRouteScrollPos(int position);

 private:
  void Create();
  void ShowBar(bool show);

  CMainFrame* frame_ = nullptr;
  std::unique_ptr<CLateralBar> bar_;
  int shown_ = 0;
  std::string scales_of_;
  int scroll_minimum_ = 0;
  int scroll_maximum_ = 0;
  int scroll_position_ = 0;
};

}  // namespace tebin
