// Drawing of the fleet on a map view: each vehicle's trail as a polyline, its
// picture at its last position (a vector drawing turned to its heading, or an
// unturned bitmap) and its name under the picture. Also the GPS star.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fleet/engine/fleet_vehicle.h"
#include "fleet/engine/position_fix.h"
#include "tebin/gdi/device_context.h"

namespace tebin {

// A vehicle's loaded picture.
class VehiclePicture {
 public:
  virtual ~VehiclePicture() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Draws centred on (x, y); `heading` turns vector drawings (radians,
  // clockwise from up) and is ignored by bitmaps.
  virtual void Draw(gdi::DeviceContext* dc, int x, int y, double heading) const = 0;
};

// A bitmap picture, drawn unturned.
class BitmapVehiclePicture : public VehiclePicture {
 public:
  explicit BitmapVehiclePicture(gdi::Bitmap bitmap) : bitmap_(std::move(bitmap)) {}
  int width() const override { return bitmap_.width(); }
  int height() const override { return bitmap_.height(); }
  void Draw(gdi::DeviceContext* dc, int x, int y, double heading) const override;

 private:
  gdi::Bitmap bitmap_;
};

// Loads a picture from a file of the map set's image folder; null when the
// file is neither a bitmap nor a vector drawing.
using VehiclePictureLoader = std::function<std::unique_ptr<VehiclePicture>(const std::string& picture_name)>;

// Keeps the pictures of the vehicles (entry i belongs to vehicle i) and draws
// the fleet. A picture that failed to load is tried again at the next drawing.
class FleetDrawer {
 public:
  explicit FleetDrawer(VehiclePictureLoader loader) : loader_(std::move(loader)) {}

  // Forgets every picture (a picture file changed on disk).
  void ClearPictures() { pictures_.clear(); }

  // Draws every vehicle in table order onto `dc`, clipped to `client` (window
  // pixels). `grid` (may be null) corrects points when active and not empty.
  void Draw(gdi::DeviceContext* dc, const gdi::Rect& client, const FleetTable& table, const FleetView& view,
            const PositionFixGrid* grid);

 private:
  VehiclePictureLoader loader_;
  struct Entry {
    std::string name;  // the picture name the entry was loaded for
    std::unique_ptr<VehiclePicture> picture;
  };
  std::vector<Entry> pictures_;
};

// The GPS star: lines from the centre to arms 0 and 1 and from arm 2 to arms
// 3 and 4 (StarPoints), with a solid pen.
void DrawGpsStar(gdi::DeviceContext* dc, IntPoint centre, double angle, uint32_t colour, int width);

// The GPS star of one view with the picture under it: Draw saves the box of
// the centre and the arms, widened by 25 pixels, before drawing; Restore
// puts it back and so takes the star off.
class GpsStarMark {
 public:
  static constexpr int kMargin = 25;

  void Draw(gdi::DeviceContext* dc, IntPoint centre, double angle, uint32_t colour, int width);
  void Restore(gdi::DeviceContext* dc);
  bool saved() const { return !under_.IsNull(); }
  const gdi::Rect& saved_rect() const { return rect_; }

 private:
  gdi::Bitmap under_;
  gdi::Rect rect_;
};

}  // namespace tebin
