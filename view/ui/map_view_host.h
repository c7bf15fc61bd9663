// What the map view needs of the map-set document that owns it. The
// composition root implements it over the document and its data object; the
// view reaches it through its platform document:
//
//   auto* host = dynamic_cast<MapViewHost*>(view->document());
//
// Everything here is called from the user-interface thread. A document that
// has no map set open answers IsMapSetOpen() false; the view then calls only
// the flags, never the raster map or the drawing entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/geo/geo_point.h"
#include "view/viewport/map_transform.h"

class QImage;

namespace tebin {

class CKestrinView;
class CTebinMap;
namespace gdi {
class DeviceContext;
}

// The target of one overlay pass: where to draw, through which transform,
// and for which view (null for explicit targets: printing, the field glass).
struct ViewTarget {
  gdi::DeviceContext* dc = nullptr;
  CKestrinView* view = nullptr;
  const MapTransform* transform = nullptr;
};

// The overlay switches a view hands to each pass.
struct OverlayFlags {
  bool network_shown = false;
  bool signs_shown = false;
};

// Mouse messages the view hands to the tool dispatcher of the document
// while no view tool (lens, ruler, region selection, zoom-area) takes them.
enum class MapMouseKind { kLButtonDown, kLButtonUp, kLButtonDblClk, kRButtonDown, kMouseMove };

struct MapMouseEvent {
  MapMouseKind kind = MapMouseKind::kMouseMove;
  uint32_t flags = 0;        // MK_* key and button flags
  WindowPoint point;         // client point
  GeoPoint position;         // geographic position under the point
  CKestrinView* view = nullptr;
};

// What the lateral bar's overview picture shows (the whole set, drawn once
// per document at `scale`).
struct OverviewInfo {
  double scale = 0;
  int32_t origin_x = 0;
  int32_t origin_y = 0;
  int width = 0;   // drawn part of the picture
  int height = 0;
  const QImage* picture = nullptr;
};

class MapViewHost {
 public:
  virtual ~MapViewHost() = default;

  // ---- Document state ----------------------------------------------------
  virtual bool IsMapSetOpen() const = 0;
  virtual bool IsNetworkOpen() const = 0;
  // The raster map object of the document (valid for the document's life).
  virtual CTebinMap* raster_map() = 0;
  // The map-set (".ktr") file, a Linux path; empty when none is open.
  virtual std::string map_set_path() const = 0;
  // [Records] minScale / maxScale as the document read them.
  virtual double min_scale() const = 0;
  virtual double max_scale() const = 0;
  virtual bool save_settings_on_exit() const = 0;
  // The configuration dialog's tool-tip option.
  virtual bool tool_tips_enabled() const = 0;
  // Shows tutorial message `number` when the tutorial mode is on.
  virtual void ShowTutorial(int number) = 0;
  // The draw-maps switch: drawn maps are white while it is off.
  virtual bool draw_maps() const = 0;
  virtual void SetDrawMaps(bool on) = 0;
  // The document's overview picture, made once by its first view (a null
  // image until then). Its background is the document's overview brush.
  virtual QImage& overview_picture() = 0;
  virtual uint32_t overview_background() const = 0;  // COLORREF

  // ---- Frame services ----------------------------------------------------
  // Lateral bar: the overview picture, the view mark and the scale box.
  virtual void SetOverview(const OverviewInfo& info) = 0;
  virtual void SetViewMark(int32_t map_x, int32_t map_y) = 0;
  virtual void ShowScale(double zoom) = 0;

  // ---- Document data ------------------------------------------------------
  // Called whenever a view's zoom changes (pick radius and pens follow it).
  virtual void SetDrawingZoom(double zoom) = 0;
  // The overlays of one pass over the geographic rectangle (west-north and
  // east-south corners, already padded by the view).
  virtual void DrawOverlays(const ViewTarget& target, GeoPoint north_west, GeoPoint south_east,
                            const OverlayFlags& flags) = 0;
  // The view became the active one: it is made current, then the lateral
  // bar shows its overview, view mark and scale.
  virtual void OnViewActivated(CKestrinView* view) = 0;

  // ---- Map images -----------------------------------------------------------
  // The set's main image folder (its pictures and palette files).
  virtual std::string image_folder() const = 0;
  // The folder the set's map images are looked for in ([DISKS] Disk1).
  virtual std::string image_disk_folder() const = 0;
  // The user named another one after an image was missing: kept in the set
  // and looked in from now on.
  virtual void SetImageDiskFolder(const std::string& folder) = 0;

  // ---- Tools ---------------------------------------------------------------
  // ToolMode 0-21.
  virtual int tool_mode() const = 0;
  // Ends the document's current tool (the measurer and zoom-area commands
  // end it first).
  virtual void ResetTool() = 0;
  // The tool dispatcher; true when the current tool used the event.
  virtual bool DispatchMouse(const MapMouseEvent& event) = 0;
  // Tool modes 19 and 20: the thematic layer sets its own cursor; true when
  // it did.
  virtual bool SetToolCursor(CKestrinView* view) = 0;
  // Tool tip at a position; empty for none.
  virtual std::string GetMapTipText(GeoPoint position) = 0;
  // The fleet link's position correction is on: a click on the map moves
  // the followed vehicle there (the view shows the cross cursor).
  virtual bool position_correction_on() const = 0;

  // ---- Commands the view runs over document data --------------------------
  // The house-number switch of the overlay pass.
  virtual bool house_numbers_shown() const = 0;
  virtual void SetHouseNumbersShown(bool on) = 0;
  // The go-to dialog: two corners; false when cancelled.
  virtual bool RunGotoDialog(GeoPoint* corner1, GeoPoint* corner2) = 0;
  // The first (last) stop of the current route; false when there is none.
  virtual bool GetRouteStartPosition(GeoPoint* out) = 0;
  virtual bool GetRouteEndPosition(GeoPoint* out) = 0;

  // ---- With defaults ------------------------------------------------------
  // Paints the cover picture over a window rectangle (no map set, or the
  // part of the window the set does not reach). The default fills white.
  virtual void DrawCoverPicture(gdi::DeviceContext* dc, int left, int top, int right, int bottom);
  // The application's coordinate display: 1 angle text, 2 decimal degrees,
  // 3 national grid metres.
  virtual int coordinate_format() const { return 1; }
  // The speed of the view's GPS receiver while one is connected, for the
  // zone pane; none otherwise (the default: a host without receivers).
  virtual std::optional<int> GpsSpeed(const CKestrinView* view) const { return std::nullopt; }
  // The vehicles of the fleet link and the GPS marks, drawn over the
  // picture of maps and overlays on every repaint (the picture may be the
  // view's off-screen copy: nothing drawn here may go into it).
  virtual void DrawVehicles(const ViewTarget& target) {}
  // The map went to the place the go-to dialog gave: a position typed there
  // is not offered again.
  virtual void GotoPlaceReached() {}
  // The print dialog's "&Filtro": the bounding rectangle of the network
  // elements the user selects by conditions; false when none (the default).
  virtual bool SelectAreaByConditions(GeoPoint* north_west, GeoPoint* south_east) { return false; }
};

}  // namespace tebin
