// The map view's mouse and keys: each message handed in turn to the view
// tools that take it (calibration and control pairs, zoom area, lens, ruler
// and measurer, region selection) and to the document's tool dispatcher
// while clicks go to the document; the keys that scroll or shift the maps;
// the cursor of the present state and the map tool tip.
#pragma once

#include <cstdint>
#include <string>

#include <QPoint>

#include "view/ui/map_view_host.h"
#include "view/ui/view_tool_tip.h"
#include "view/ui/view_topic.h"

namespace tebin {

class ViewInputTopic final : public ViewTopic {
 public:
  explicit ViewInputTopic(CKestrinView& view);

  void BindCommands() override;

  void OnLButtonDown(uint32_t flags, QPoint point);
  void OnLButtonUp(uint32_t flags, QPoint point);
  void OnLButtonDblClk(uint32_t flags, QPoint point);
  void OnRButtonDown(uint32_t flags, QPoint point);
  void OnRButtonUp(uint32_t flags, QPoint point);
  void OnMouseMove(uint32_t flags, QPoint point);
  void OnLeave() { last_mouse_ = QPoint(-1, -1); }
  bool OnKeyDown(int virtual_key);
  bool OnKeyUp(int virtual_key);
  void OnSetFocus() { map_tip_.Activate(true); }

  QPoint last_mouse() const { return last_mouse_; }
  void SetLastMouse(QPoint p) { last_mouse_ = p; }
  // Clicks go to the document's tool dispatcher unless a view tool holds them.
  bool clicks_to_document() const { return clicks_to_document_; }
  void SetClicksToDocument(bool on) { clicks_to_document_ = on; }
  // Map repositioning mode: the arrow keys shift every map.
  bool repositioning() const { return repositioning_; }
  void SetRepositioning(bool on) { repositioning_ = on; }
  // The map tip at the mouse position; empty without a network.
  std::string MapTipText() const;
  void SetCursorForState();

 private:
  void SendMouse(MapMouseKind kind, uint32_t flags, QPoint point);
  void RelayMapTip(QPoint p);
  bool zoom_area() const;

  bool button_down_ = false;
  bool node_moving_a_ = false;
  bool node_moving_b_ = false;
  bool repositioning_ = false;
  bool clicks_to_document_ = true;
  QPoint last_mouse_;
  ViewToolTip map_tip_;
};

}  // namespace tebin
