// Small operations of the document data object that the tools, the overlay
// drawing and the route drawing share: clamped window points, where a stop
// or a stretch lies, the corridor around a stretch, invalidating a marker or
// a stretch in the document's map views, drawing the picked stretch,
// clearing the current segment and the map annotations.
//
// The document data object owns one InteractionHelpers over an
// InteractionHost and forwards to it:
//
//   InteractionHelpers helpers(&host);
//   helpers.InvalidateMarkerRect(lon, lat, 30, 64, kAnchorBottomCentre, true, nullptr);
//   helpers.ResetSegmentInfo(&current_segment);
#pragma once

#include "view/viewport/marker_anchor.h"

#include <cstdint>
#include <string>
#include <vector>

#include <QRect>

#include "foundation/geo/geo_point.h"
#include "view/interaction/segment_corridor.h"
#include "view/overlay/overlay_target.h"
#include "netdb/spatial/segment_info.h"
#include "view/styles/scale_pens.h"

namespace tebin {

class CKestrinView;
class CNetDB;

// The marker rectangle (left, top, right, bottom as a QRect's corners) of a
// marker `width` x `height` anchored on window point `p`; an unknown anchor
// centres it.
QRect MarkerRect(WindowPoint p, int width, int height, int anchor);

// What the helpers need of the document.
class InteractionHost {
 public:
  virtual ~InteractionHost() = default;
  // The document's map views, in order.
  virtual std::vector<CKestrinView*> map_views() = 0;
  // The current map view (annotations, conversions without a view); null
  // when none.
  virtual CKestrinView* current_view() = 0;
  // The open network, or null.
  virtual CNetDB* network() = 0;
  // The pens of the drawing zoom.
  virtual const ScalePens& pens() const = 0;
  virtual double reference_zoom() const = 0;
  virtual double drawing_zoom() const = 0;
  // Reciprocal of the set's horizontal pixel size.
  virtual float map_resolution() const = 0;
  // Draws a picture file scaled into the rectangle, with transparency;
  // false when it cannot.
  virtual bool DrawPicture(const std::string& file, gdi::DeviceContext* dc, int left, int top, int width,
                           int height) = 0;
};

class InteractionHelpers {
 public:
  // Strings per stored annotation record.
  static constexpr size_t kShapeStrings = 9;
  static constexpr size_t kPictureStrings = 5;

  explicit InteractionHelpers(InteractionHost* host) : host_(host) {}

  // The window point of a position in `view` (the current map view when
  // null) or through `transform` when given, each coordinate clamped to
  // +-16000. (0, 0) when there is nothing to convert with.
  WindowPoint GeoToWindowClamped(int32_t lon, int32_t lat, CKestrinView* view, const MapTransform* transform);

  // The middle of the stretch that starts at shape point `point` (0: at the
  // first end node). False when the network or the segment is missing.
  bool GetSegmentPosition(uint32_t segment, uint32_t point, int32_t* lon, int32_t* lat);
  // The node's position when `node` is not 0, else GetSegmentPosition.
  bool GetStopPosition(uint32_t segment, uint32_t point, uint32_t node, int32_t* lon, int32_t* lat);
  // The corridor at the document's current half-width.
  SegmentCorridor BuildSegmentCorridor(int x1, int y1, int x2, int y2) const;
  int corridor_half_width() const;

  // Repaints the marker's rectangle in each map view (only `view` when
  // given) that it meets; without overlays leaves them out of that one
  // repaint. Every view's map copy is marked stale.
  void InvalidateMarkerRect(int32_t lon, int32_t lat, int width, int height, int anchor, bool with_overlays,
                            CKestrinView* view);
  // Repaints the corridor of the stretch between `info`'s two nodes.
  void InvalidateSegmentCorridor(const SegmentInfo& info, CKestrinView* view);
  // The stretch between `info`'s two nodes as a line in the route pen:
  // into one target, or straight onto every map view.
  void DrawPickedPiece(const SegmentInfo& info, const OverlayTarget& target);
  void DrawPickedPiece(const SegmentInfo& info);
  // Clears `current` and, when it named a segment, erases its highlight.
  void ResetSegmentInfo(SegmentInfo* current);

  // ---- Annotations -----------------------------------------------------------
  // Where the next annotation goes (the centre of the network's rectangle
  // when the network opens).
  void set_annotation_position(GeoPoint p) { annotation_pos_ = p; }
  GeoPoint annotation_position() const { return annotation_pos_; }
  // Shape: type ("0" ellipse, "1" triangle, "2" rectangle), width, height,
  // red, green, blue, filled. Picture: file, width, height. Drawn at the
  // annotation position in the current map view; with `record` kept (with
  // the position) for every later overlay pass. True when drawn.
  bool DrawShapeAnnotation(const std::vector<std::string>& strings, bool record);
  bool DrawPictureAnnotation(const std::vector<std::string>& strings, bool record);
  // Every kept annotation at its own position, without recording again.
  void RedrawAnnotations(const OverlayTarget& target);
  void ClearAnnotations();
  const std::vector<std::string>& annotation_shapes() const { return shapes_; }
  const std::vector<std::string>& annotation_pictures() const { return pictures_; }

 private:
  bool DrawShape(const std::vector<std::string>& strings, gdi::DeviceContext* dc, WindowPoint at);
  bool DrawPictureAt(const std::vector<std::string>& strings, gdi::DeviceContext* dc, WindowPoint at);
  bool DrawInCurrentView(const std::vector<std::string>& strings, bool record, bool shape);
  bool NodeWindowPoints(const SegmentInfo& info, const MapTransform& transform, WindowPoint* a, WindowPoint* b) const;
  std::vector<CKestrinView*> TargetViews(CKestrinView* only) const;

  InteractionHost* host_;
  GeoPoint annotation_pos_;
  std::vector<std::string> shapes_;
  std::vector<std::string> pictures_;
};

}  // namespace tebin
