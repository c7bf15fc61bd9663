/*
 * Draws the fleet from its table and draws or removes the GPS star. For each vehicle the picture
 * cache is brought up to date first, then the trail, picture and name are drawn in that order, so
 * a picture lies over its own trail. Trail points and last positions take the same path from
 * geographic to map to window coordinates. The star mark saves the pixels beneath it before
 * drawing, which lets Restore put them back.
 */
#include "fleet/draw/fleet_draw.h"

#include <algorithm>

#include "fleet/engine/gps_track.h"

namespace tebin {

void BitmapVehiclePicture::Draw(gdi::DeviceContext* dc, int x, int y, double) const {
  gdi::DeviceContext memory;
  memory.SelectObject(bitmap_);
  // Halves are rounded down: a 33 x 20 bitmap centred on (100, 50) starts at (84, 40).
  dc->BitBlt(x - width() / 2, y - height() / 2, width(), height(), &memory, 0, 0, gdi::SRCCOPY);
}

namespace {

// A map point to window pixels through the corrections; false when the
// point is to be skipped (negative map coordinate or outside the window).
bool ToWindow(const FleetView& view, const PositionFixGrid* grid, const gdi::Rect& client, GeoPoint g,
              gdi::Point* out) {
  IntPoint m = view.GeoToMap(g);
  // The sign is tested before the correction, so the grid is not given a negative point.
  if (m.x < 0 || m.y < 0) return false;
  if (grid != nullptr && grid->active() && !grid->empty()) grid->Correct(&m);
  const IntPoint w = view.MapToWindow(m);
  *out = {w.x, w.y};
  return client.Contains(*out);
}

}  // namespace

void FleetDrawer::Draw(gdi::DeviceContext* dc, const gdi::Rect& client, const FleetTable& table,
                       const FleetView& view, const PositionFixGrid* grid) {
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(client.left, client.top, client.right, client.bottom);
  // The cache grows but does not shrink here; entries past the table's end are simply not visited.
  if (pictures_.size() < table.vehicles().size()) pictures_.resize(table.vehicles().size());

  for (int i = 0; i < table.count(); ++i) {
    const FleetVehicle& v = table.vehicle(i);
    Entry& entry = pictures_[static_cast<size_t>(i)];
    // Entries go by index, so a changed name is the sign that the cached picture no longer fits.
    if (entry.name != v.picture) entry = Entry{v.picture, nullptr};  // another vehicle or a new picture
    if (!entry.picture && loader_ && !v.picture.empty()) entry.picture = loader_(v.picture);
    const VehiclePicture* picture = entry.picture.get();
    const int width = picture ? picture->width() : 0;
    const int height = picture ? picture->height() : 0;

    if (v.trail_width > 0 && !v.trail.empty()) {
      gdi::Pen old = dc->SelectObject(gdi::Pen(gdi::PS_SOLID, v.trail_width, v.trail_colour));
      bool started = false;
      v.trail.ForEach([&](GeoPoint g) {
        gdi::Point w;
        // A skipped point does not break the line: if the middle one of three is outside, the
        // first is joined straight to the third.
        if (!ToWindow(view, grid, client, g, &w)) return;
        if (started) {
          dc->LineTo(w.x, w.y);
        } else {
          dc->MoveTo(w.x, w.y);
          started = true;
        }
      });
      dc->SelectObject(old);
    }

    gdi::Point w;
    // A last position that cannot be shown drops the picture and name, but the trail is already
    // drawn.
    if (!ToWindow(view, grid, client, v.last, &w)) continue;
    if (picture) picture->Draw(dc, w.x, w.y, table.VehicleHeading(i, view));
    // The name starts at the picture's lower left corner; without a picture both sizes are 0 and
    // it starts at the point itself.
    if (!v.name.empty()) dc->TextOut(w.x - width / 2, w.y - height / 2 + height, v.name);
  }
  dc->RestoreDC(saved);
}

void DrawGpsStar(gdi::DeviceContext* dc, IntPoint centre, double angle, uint32_t colour, int width) {
  const auto arms = StarPoints(centre, angle);
  gdi::Pen old = dc->SelectObject(gdi::Pen(gdi::PS_SOLID, width, colour));
  dc->MoveTo(centre.x, centre.y);
  dc->LineTo(arms[0].x, arms[0].y);
  dc->MoveTo(centre.x, centre.y);
  dc->LineTo(arms[1].x, arms[1].y);
  // LineTo moves the current position, so each line sets its own start.
  dc->MoveTo(arms[2].x, arms[2].y);
  dc->LineTo(arms[3].x, arms[3].y);
  dc->MoveTo(arms[2].x, arms[2].y);
  dc->LineTo(arms[4].x, arms[4].y);
  dc->SelectObject(old);
}

// Another Draw replaces the saved pixels, so Restore has to come before it to take the earlier
// star off.
void GpsStarMark::Draw(gdi::DeviceContext* dc, IntPoint centre, double angle, uint32_t colour, int width) {
  const auto arms = StarPoints(centre, angle);
  int left = centre.x, top = centre.y, right = centre.x, bottom = centre.y;
  for (const IntPoint& a : arms) {
    left = std::min(left, a.x);
    top = std::min(top, a.y);
    right = std::max(right, a.x);
    bottom = std::max(bottom, a.y);
  }
  // Arms reaching from x 90 to 120 give a box from 65 to 145, 80 pixels wide.
  rect_ = gdi::Rect{left - kMargin, top - kMargin, right + kMargin, bottom + kMargin};
  under_ = gdi::Bitmap::Create(rect_.right - rect_.left, rect_.bottom - rect_.top);
  if (!under_.IsNull()) {
    gdi::DeviceContext memory;
    memory.SelectObject(under_);
    memory.BitBlt(0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top, dc, rect_.left, rect_.top, gdi::SRCCOPY);
  }
  DrawGpsStar(dc, centre, angle, colour, width);
}

void GpsStarMark::Restore(gdi::DeviceContext* dc) {
  if (under_.IsNull()) return;
  gdi::DeviceContext memory;
  memory.SelectObject(under_);
  dc->BitBlt(rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top, &memory, 0, 0, gdi::SRCCOPY);
  // Dropping the bitmap makes saved() false and a second Restore does nothing.
  under_ = gdi::Bitmap();
}

}  // namespace tebin
