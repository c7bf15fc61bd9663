// The map view's painting: the stale part of the picture, the drawing pass
// (raster maps, compensation points, the document's overlays and vehicles)
// into the backing image, the off-screen copy that makes unchanged repaints
// one copy, the layers of the other topics over the picture, the overlay
// switches and the screen capture.
//
// Invalidate() / InvalidateRect() mark part of the picture stale; the pass
// runs from the event loop (it shows status texts and polls Escape, which a
// paint in progress cannot allow) or at once through UpdateWindow().
#pragma once

#include <string>

#include <QImage>
#include <QRect>
#include <QRegion>

#include "view/ui/image_failure_report.h"
#include "view/ui/map_view_host.h"
#include "view/ui/view_topic.h"
#include "view/viewport/viewport.h"

class QPainter;

namespace tebin {

class ViewPaintTopic final : public ViewTopic {
 public:
  explicit ViewPaintTopic(CKestrinView& view);

  void BindCommands() override;
  // The moving layer: the fleet's vehicles and the GPS marks, drawn afresh
  // over the picture (which may come from the off-screen copy) every time.
  void DrawOverPicture(gdi::DeviceContext* dc) override;

  // ---- Stale picture --------------------------------------------------------
  void Invalidate();
  void InvalidateRect(const QRect& rect);
  // Draws the stale part now (not inside a paint), then repaints the window.
  void UpdateWindow();
  // The fleet's repaint tick: the whole picture again with the vehicles over
  // it, quietly (no "Aspetta" each second).
  void RefreshWithFleet();
  void RedrawRect(const QRect& rect);
  void RedrawRectWithoutOverlays(const QRect& rect);
  // Adds to the stale part without asking for a pass (the caller draws).
  void MarkStale(const QRect& rect);
  void MarkAllStale();
  // Draws the stale part into the backing image.
  void DrawStale();
  // Moves the picture by (dx, dy) client pixels and draws what the move
  // uncovered (everything when a layer keeps its window place).
  void ScrollPicture(int dx, int dy);
  bool painting() const { return painting_; }
  void Paint(QPainter& painter, const QRect& dirty);

  // ---- Off-screen copy -------------------------------------------------------
  void InvalidateMapBitmap() { copy_valid_ = false; }
  void EnableMapBitmap(bool on);
  bool map_bitmap_enabled() const { return copy_enabled_; }

  // ---- Capture ------------------------------------------------------------------
  QImage CaptureClientBitmap();
  bool SaveClientCapture(const std::string& path, bool sixteen_colours);

  // ---- State the other topics read ---------------------------------------------
  // Set by the first pass over an open set: most view commands need it.
  bool tools_enabled() const { return tools_enabled_; }
  void DisableTools() { tools_enabled_ = false; }
  bool network_shown() const { return network_shown_; }
  bool signs_shown() const { return signs_shown_; }
  bool maps_shown() const { return maps_shown_; }
  // The maps drawn or left white (the document's draw-maps switch follows).
  void SetMapsShown(bool on);
  void SetOverlaySwitches(bool network, bool signs) {
    network_shown_ = network;
    signs_shown_ = signs;
  }
  OverlayFlags overlay_flags() const { return OverlayFlags{network_shown_, signs_shown_}; }
  // The area of the route legs drawn last, widened by the overlay pass.
  void ResetDrawnArea() { drawn_area_ = QRect(); }
  void ExtendDrawnArea(WindowPoint a, WindowPoint b);
  QRect drawn_area() const { return drawn_area_; }

 private:
  enum DrawParts { kDrawMaps = 1, kDrawOverlays = 2 };
  void ScheduleStaleDrawing();
  void DrawPass(gdi::DeviceContext* dc, int parts);
  void DrawLayers(gdi::DeviceContext* dc);
  void ToggleAndRedraw(bool* flag);

  bool tools_enabled_ = false;
  bool network_shown_ = false;
  bool signs_shown_ = false;
  bool maps_shown_ = true;
  bool show_wait_text_ = true;
  // The fleet tick's pass is quiet also when it waits for a pass under way
  // (a pass polling Escape lets the next tick in).
  bool quiet_next_pass_ = false;
  QRect drawn_area_;

  QRegion stale_;
  bool suppress_overlays_ = false;  // for the one repaint it was asked for
  bool painting_ = false;
  bool stale_drawing_posted_ = false;
  bool copy_enabled_ = false;
  bool copy_valid_ = false;
  QImage copy_;
  double last_zoom_ = 0;
  double last_pos_[2] = {-1.0, -1.0};
  QSize last_client_;
  DrawArea last_area_;
  ImageFailureReport failures_;
};

}  // namespace tebin
