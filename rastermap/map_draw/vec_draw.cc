// CVectors for vector drawings: loading and release around VecDrawing, and
// the drawing pass (tiles in the window, object records layer group by
// layer group, each kind through the view transform).
#include <algorithm>
#include <cmath>
#include <limits>

#include "rastermap/map_draw/vectors.h"

#include "foundation/util/file_texts.h"
#include "tebin/core/hooks.h"
#include "rastermap/image/dib.h"
#include "rastermap/image_draw/dib_draw.h"

namespace tebin {

namespace {

// Full side of an edit mark. Mark halves it, so 4 gives a box from 2 pixels before the point to 2
// pixels after it.
constexpr int kEditMark = 4;         // pixels
constexpr int kClipMargin = 10;      // pixels around the window
// Compared with the depth of the sub-drawing about to load: an instance at depth 8 gives its
// sub-drawings depth 9, and those are left unloaded.
constexpr int kMaxSubDrawingDepth = 8;
constexpr int kLayer80 = 80;

// Serves for both drawing coordinates and window pixels; the function using it decides which.
struct PointF {
  double x = 0;
  double y = 0;
};

// Sutherland-Hodgman against one edge of an axis-aligned box. Points
// outside are replaced by the crossings, so that a polygon enclosing the
// box keeps the box's corners.
template <typename Inside, typename Cross>
std::vector<PointF> ClipEdge(const std::vector<PointF>& in, Inside inside, Cross cross) {
  std::vector<PointF> out;
  if (in.empty()) return out;
  // Starting from the last point makes the closing edge the first one tested, so the list need not
  // repeat its first point.
  PointF prev = in.back();
  bool prev_in = inside(prev);
  for (const PointF& p : in) {
    const bool p_in = inside(p);
    // The crossing goes in before the point itself: an edge coming in adds crossing and end point,
    // an edge going out adds just the crossing.
    if (p_in != prev_in) out.push_back(cross(prev, p));
    if (p_in) out.push_back(p);
    prev = p;
    prev_in = p_in;
  }
  return out;
}

// Cuts by one side at a time, each pass working on the result of the one before; a polygon wholly
// outside ends as an empty list. The divisions in at_x and at_y cannot meet a zero, since ClipEdge
// asks for a crossing just when the two points lie on different sides. With l = 5, the edge (0,0)
// to (10,20) is cut at (5,10).
std::vector<PointF> ClipPolygon(std::vector<PointF> pts, double l, double t, double r, double b) {
  auto at_x = [](PointF a, PointF c, double x) { return PointF{x, a.y + (c.y - a.y) * (x - a.x) / (c.x - a.x)}; };
  auto at_y = [](PointF a, PointF c, double y) { return PointF{a.x + (c.x - a.x) * (y - a.y) / (c.y - a.y), y}; };
  pts = ClipEdge(pts, [&](PointF p) { return p.x >= l; }, [&](PointF a, PointF c) { return at_x(a, c, l); });
  pts = ClipEdge(pts, [&](PointF p) { return p.x <= r; }, [&](PointF a, PointF c) { return at_x(a, c, r); });
  pts = ClipEdge(pts, [&](PointF p) { return p.y >= t; }, [&](PointF a, PointF c) { return at_y(a, c, t); });
  pts = ClipEdge(pts, [&](PointF p) { return p.y <= b; }, [&](PointF a, PointF c) { return at_y(a, c, b); });
  return pts;
}

// Liang-Barsky: the part of segment a-c inside the box, as parameters.
bool ClipSegment(PointF a, PointF c, double l, double t, double r, double b, double* t0, double* t1) {
  *t0 = 0;
  *t1 = 1;
  // For each side, p tells whether the segment runs inward (negative) or outward (positive), and q
  // is how far the start lies inside. From (0,5) to (20,5) in a box 5..15 by 0..10, the left side
  // gives -5 / -20 = 0.25 and the right side 15 / 20 = 0.75, so the part from 0.25 to 0.75
  // remains.
  const double dx = c.x - a.x, dy = c.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - l, r - a.x, a.y - t, b - a.y};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this side there is no crossing to compute: the segment is out altogether or not
    // limited by this side. A segment of no length takes this branch for all four sides.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double u = q[i] / p[i];
    if (p[i] < 0) {
      *t0 = std::max(*t0, u);
    } else {
      *t1 = std::min(*t1, u);
    }
  }
  // Equality counts as a hit, so a segment that just touches a corner yields a piece of no length.
  return *t0 <= *t1;
}

// Open lines: the pieces inside the box.
std::vector<std::vector<PointF>> ClipLine(const std::vector<PointF>& pts, double l, double t, double r, double b) {
  // The line being followed collects in cur and is closed when it leaves the box, so that two
  // visible stretches are not joined by a stroke across the gap. Fewer than two input points give
  // no pieces.
  std::vector<std::vector<PointF>> pieces;
  std::vector<PointF> cur;
  for (size_t i = 1; i < pts.size(); ++i) {
    double t0, t1;
    const PointF a = pts[i - 1], c = pts[i];
    if (!ClipSegment(a, c, l, t, r, b, &t0, &t1)) {
      if (cur.size() >= 2) pieces.push_back(cur);
      cur.clear();
      continue;
    }
    const PointF s{a.x + (c.x - a.x) * t0, a.y + (c.y - a.y) * t0};
    const PointF e{a.x + (c.x - a.x) * t1, a.y + (c.y - a.y) * t1};
    // A new piece starts at the entry point s. When the previous segment ended inside, cur already
    // holds that shared vertex and just the end point is added.
    if (cur.empty() || t0 > 0) {
      if (cur.size() >= 2) pieces.push_back(cur);
      cur = {s};
    }
    cur.push_back(e);
    // The line left the box within this segment, so whatever comes next has to begin a piece of
    // its own.
    if (t1 < 1) {
      pieces.push_back(cur);
      cur.clear();
    }
  }
  if (cur.size() >= 2) pieces.push_back(cur);
  return pieces;
}

// The unit normal of segment i -> i + 1 of a polyline.
PointF SegmentNormal(const std::vector<PointF>& pts, size_t i) {
  // Turns the direction a quarter: a segment of (3,4) has the normal (-0.8, 0.6). The two points
  // must differ, or the length divided by is zero; Band drops equal neighbours for this reason.
  const double dx = pts[i + 1].x - pts[i].x, dy = pts[i + 1].y - pts[i].y;
  const double len = std::hypot(dx, dy);
  return PointF{-dy / len, dx / len};
}

int ClampToInt(double v) {
  constexpr double kLimit = 1e8;  // far outside any device, safe for Qt
  // std::clamp passes a NaN through, and converting one to int is undefined. The limit also leaves
  // room in an int for the window offset that Map adds afterwards.
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

// Pen widths from record widths and zooms, kept to what a device can show.
int PenWidth(double w) {
  // Written as a negated comparison so that a NaN also ends up as 0.
  if (!(w > 0)) return 0;
  return static_cast<int>(std::min(w, 10000.0));
}

// Rounds down rather than towards zero, so -0.5 gives tile -1 and not tile 0. The clamp comes
// before the conversion because a double outside the range of int64_t has no defined result.
int64_t TileIndex(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int64_t>(std::clamp(std::floor(v), -1e9, 1e9));
}

}  // namespace

// ---- Loading and release ----------------------------------------------------

int CVectors::LoadDrawing(const std::string& path) {
  // Must come first: it writes the settings of the drawing held until now, under the old path,
  // before that path is replaced. After a failed load the old contents are therefore gone as well.
  DeleteContents();
  settings_path_ = VecSettingsPath(path);
  ReadSettings();
  if (!drawing_.Load(path)) return 0;
  SetPalette(drawing_.palette());
  if (drawing_.header().font_kind != 0) ReadFonts();
  const VecHeader& h = drawing_.header();
  SetBackground(gdi::RGB(h.bg_red, h.bg_green, h.bg_blue), h.background_fill != 0);
  view_origin = {0, 0};
  window_offset = {0, 0};
  rotation = 0;
  zoom_ = 1;
  sub_drawings_.clear();
  // One empty slot for each entry of the drawing's name list, with the same index. SubDrawing
  // fills a slot when an object first asks for it.
  sub_drawings_.resize(drawing_.sub_drawings().size());
  return 1;
}

void CVectors::DeleteContents() {
  // Only a drawing that was read has settings worth keeping: a failed load
  // must not leave a settings file beside a file that is not a drawing.
  if (drawing_.loaded() && !settings_path_.empty()) {
    // The live zoom is kept in zoom_, so it is copied into the settings just before they are
    // written. All this precedes the resets below, which clear the path and the settings.
    settings_.zoom = zoom_;
    WriteSettings();
  }
  drawing_.Release();
  settings_path_.clear();
  settings_ = VecSettings{};
  pictures_.clear();
  sub_drawings_.clear();  // each releases its own drawing
  drawn_.clear();
}

void CVectors::ReadSettings() {
  // Without a path the settings stay as they are; when called from LoadDrawing these are the
  // defaults that DeleteContents has just put back.
  if (settings_path_.empty()) return;
  ReadVecSettings(settings_path_, &settings_);
}

void CVectors::WriteSettings() {
  if (settings_path_.empty()) return;
  // A failed write is reported to the user and does not hold up the release or the load that led
  // here.
  if (!WriteVecSettings(settings_path_, settings_))
    ShowMessageBox(SettingsNotSavedText(settings_path_), MB_OK | MB_ICONEXCLAMATION);
}

void CVectors::SetBackground(gdi::COLORREF colour, bool fill) {
  // True colour: the background is a solid brush; no pattern is needed.
  background_ = colour;
  // Draw uses the colour just when this is set; otherwise whatever the context already shows stays
  // under the drawing.
  background_fill_ = fill;
}

bool CVectors::ReadFonts() {
  RemoveFont(-1);
  for (const VecFont& f : drawing_.fonts()) {
    gdi::LogFont lf;
    // A font record that does not decode is passed over and the others are still added.
    if (!gdi::LogFont::Decode(f.logfont.data(), f.logfont.size(), &lf)) continue;
    AddFont(lf, f.values[0], f.values[1], f.values[2], -1);
  }
  return true;
}

// Reads layer numbers separated by commas, with a full stop ending a group: "1,2.3" gives {1,2}
// and {3}, drawn in that order. The text is parsed into a local list, so a refused text leaves the
// present groups in force. An empty text is accepted and leaves no groups, and then no objects are
// drawn.
bool CVectors::SetLayerGroups(const std::string& text) {
  std::vector<std::vector<uint8_t>> groups;
  std::vector<uint8_t> group;
  // -1 means that no digit has been read since the last separator, which keeps an empty place, as
  // in "1,,2", from becoming layer 0.
  int value = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      // Layers are stored in one byte. Testing after each digit also keeps value from overflowing
      // on a long run of digits.
      if (value > 255) return false;
    } else if (c == ',' || c == '.') {
      if (value >= 0) group.push_back(static_cast<uint8_t>(value));
      value = -1;
      if (c == '.') {
        groups.push_back(std::move(group));
        // A moved-from vector is valid but its contents are unspecified, so it is emptied before
        // the next group.
        group.clear();
      }
    } else if (c != ' ') {
      return false;
    }
  }
  // The last number and the last group need no closing separator.
  if (value >= 0) group.push_back(static_cast<uint8_t>(value));
  if (!group.empty()) groups.push_back(std::move(group));
  layer_groups_ = std::move(groups);
  return true;
}

// ---- Pictures and sub-drawings ------------------------------------------------

const VectorPicture* CVectors::Picture(const VecObject& o) {
  // Pictures are held by name, so objects naming the same picture share one load. DeleteContents
  // empties the list, so a returned pointer must not be kept beyond that; PictureObject uses it at
  // once.
  for (const PictureSlot& slot : pictures_)
    if (slot.name == o.picture) return &slot.picture;
  if (o.picture.empty()) return nullptr;
  PictureSlot slot;
  slot.name = o.picture;
  CDib loader;
  // A picture that does not load is tried again at the next drawing.
  if (!loader.LoadVectorPicture(VecNamedPath(drawing_.folder(), o.picture), &slot.picture)) return nullptr;
  if (!o.transparent.empty())
    CDib::SetVectorPictureTransparency(&slot.picture, o.transparent.data(), static_cast<int>(o.transparent.size()));
  pictures_.push_back(std::move(slot));
  return &pictures_.back().picture;
}

// Creates and loads a sub-drawing at its first use. The slot is filled even if the load fails, so
// unlike a picture it is not tried again until this drawing is reloaded; null is returned for it
// each time.
CVectors* CVectors::SubDrawing(int entry) {
  if (entry < 0 || static_cast<size_t>(entry) >= sub_drawings_.size()) return nullptr;
  std::unique_ptr<CVectors>& sub = sub_drawings_[static_cast<size_t>(entry)];
  if (!sub) {
    const std::string& name = drawing_.sub_drawings()[static_cast<size_t>(entry)];
    sub = std::make_unique<CVectors>();
    // Has to be set before the test below, and it is what the sub-drawing in turn hands on, plus
    // one, to its own sub-drawings.
    sub->depth_ = depth_ + 1;
    // A drawing that draws itself, directly or round a loop, stops at a
    // fixed depth instead of recursing without end.
    if (!name.empty() && sub->depth_ <= kMaxSubDrawingDepth) sub->LoadDrawing(VecNamedPath(drawing_.folder(), name));
  }
  return sub->drawing_loaded() ? sub.get() : nullptr;
}

// ---- The drawing pass ------------------------------------------------------------

class CVectors::DrawPass {
 public:
  // Takes zoom and rotation once, so a pass holds for a single view; Draw builds a new one for
  // each call. SetWindow has to be called before Run, which takes its tile range from the window.
  DrawPass(CVectors* v, gdi::DeviceContext* dc) : v_(v), dc_(dc), h_(v->drawing_.header()) {
    zoom_ = v->zoom_;
    cos_ = std::cos(v->rotation);
    sin_ = std::sin(v->rotation);
  }

  // The window in drawing coordinates: the device range [0, offset + size)
  // mapped back through the view transform.
  void SetWindow(int width, int height) {
    // Counted from device 0 and not from the offset: offset 100 and width 200 give the range 0 to
    // 299.
    const double w = v_->window_offset.x + width - 1;
    const double hgt = v_->window_offset.y + height - 1;
    // All four corners are needed because a turned window is not upright in drawing coordinates.
    // The result is the upright box around it, which can be larger than what is visible.
    const PointF corners[4] = {{0, 0}, {w, 0}, {0, hgt}, {w, hgt}};
    left_ = top_ = std::numeric_limits<double>::max();
    // lowest() is the most negative double; min() would be the smallest positive one and spoil the
    // maximum for negative coordinates.
    right_ = bottom_ = std::numeric_limits<double>::lowest();
    for (const PointF& c : corners) {
      const PointF d = Inverse(c);
      left_ = std::min(left_, d.x);
      right_ = std::max(right_, d.x);
      top_ = std::min(top_, d.y);
      bottom_ = std::max(bottom_, d.y);
    }
  }

  void Run() {
    const int tw = h_.tile_width, th = h_.tile_height;
    // The range is one tile wider on each side, so objects in neighbouring tiles are also tested
    // against the window, then held to the tiles that exist. With tiles 1000 wide and a window
    // from 2500 to 4200, tiles 2 to 4 become columns 1 to 5.
    const int64_t c0 = std::max<int64_t>(0, TileIndex(left_ / tw) - 1);
    const int64_t c1 = std::min<int64_t>(h_.columns - 1, TileIndex(right_ / tw) + 1);
    const int64_t r0 = std::max<int64_t>(0, TileIndex(top_ / th) - 1);
    const int64_t r1 = std::min<int64_t>(h_.rows - 1, TileIndex(bottom_ / th) + 1);
    auto& flags = v_->layer_flags_;
    // Groups form the outer loop, so a group is drawn over the whole window before the next begins
    // and later groups lie on top across tile borders too.
    for (const std::vector<uint8_t>& group : v_->layer_groups_) {
      for (uint8_t layer : group) flags[layer] = 1;
      for (int64_t r = r0; r <= r1 && !stopped_; ++r) {
        // Polled once per row. Stopping leaves the row loop but still passes the clearing of the
        // flags below before the group loop ends.
        if (v_->stop_poll_ && v_->stop_poll_()) {
          stopped_ = true;
          break;
        }
        for (int64_t c = c0; c <= c1; ++c) {
          // Tiles are numbered row by row: with 10 columns, row 2 and column 3 make tile 23.
          const int t = static_cast<int>(r * h_.columns + c);
          const VecTile* tile = v_->drawing_.LockTile(t);
          if (!tile) continue;  // a tile that cannot be read draws nothing
          for (const VecObject& o : tile->objects) {
            // Kind 3 holds no figure, just the tile and offset of an object stored elsewhere. That
            // object is drawn under its own tile number, so several references to it, or a
            // reference and the object itself, share one key in drawn_. A reference to another
            // reference is not followed.
            if (o.kind == 3) {
              const VecTile* other = v_->drawing_.LockTile(o.ref_tile);
              if (!other || o.ref_offset < 0) continue;
              const VecObject* target = other->ObjectAt(static_cast<uint32_t>(o.ref_offset));
              if (target && target->kind != 3) Object(o.ref_tile, *target);
            } else {
              Object(t, o);
            }
          }
        }
      }
      for (uint8_t layer : group) flags[layer] = 0;
      if (stopped_) break;
    }
  }

 private:
  // Undoes Map apart from its truncation: offset off, zoom out, turned back, origins added. With
  // zoom 2, no rotation and offset 100, device x 300 lies 100 units from the origin. Draw has
  // already refused a zoom of zero.
  PointF Inverse(PointF device) const {
    const double u = (device.x - v_->window_offset.x) / zoom_;
    const double w = (device.y - v_->window_offset.y) / zoom_;
    const double dx = u * cos_ + w * sin_;
    const double dy = -u * sin_ + w * cos_;
    return {dx + h_.origin_x + v_->view_origin.x, dy + h_.origin_y + v_->view_origin.y};
  }

  // Drawing coordinates to the window, in single precision as the stored
  // angles and zooms are.
  gdi::Point Map(double x, double y) const {
    // The origins are subtracted in double before narrowing, so that large coordinates do not lose
    // their low digits in a float.
    const float dx = static_cast<float>(x - h_.origin_x - v_->view_origin.x);
    const float dy = static_cast<float>(y - h_.origin_y - v_->view_origin.y);
    const float z = static_cast<float>(zoom_);
    const float c = static_cast<float>(cos_), s = static_cast<float>(sin_);
    // Truncation comes before the offset is added: 301 units at zoom 0.5 give 150.5, then 150, and
    // with offset 100 the pixel is 250.
    return {v_->window_offset.x + ClampToInt(std::trunc(z * dx * c - z * dy * s)),
            v_->window_offset.y + ClampToInt(std::trunc(z * dx * s + z * dy * c))};
  }

  // Compares upright boxes with the edges included, so under rotation an object may pass that lies
  // just outside the visible window.
  bool Meets(const VecObject& o) const {
    return o.max_x >= left_ && o.min_x <= right_ && o.max_y >= top_ && o.min_y <= bottom_;
  }

  void Object(int tile, const VecObject& o) {
    // These tests must precede the entry in drawn_. An object whose layer is off in this group
    // would otherwise count as drawn and be missing when its own group comes.
    if (!v_->layer_flags_[o.layer] || !Meets(o)) return;
    // Tile number in the upper 32 bits, offset in the lower: tile 2 with offset 16 gives
    // 0x200000010. The step through uint32_t prevents sign extension into the upper half.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(tile)) << 32) | o.offset;
    if (!v_->drawn_.insert(key).second) return;  // drawn already in this call
    switch (o.kind) {
      case 1: Polygon(o); break;
      case 2: Text(o); break;
      case 4: PictureObject(o); break;
      case 5: Sub(o); break;
      case 6: Road(o); break;
      case 7: EdgePolygon(o); break;
      case 8: Lines(o); break;
      // Returning rather than breaking keeps edit marks off a kind that is not drawn.
      default: return;
    }
    if (o.flags & 1) EditMarks(o);
  }

  // Window points of a vertex list; large records clipped to the window
  // grown by 10 pixels first. Closed figures come back as one list.
  std::vector<std::vector<gdi::Point>> Points(const VecObject& o, bool closed) const {
    std::vector<PointF> pts;
    pts.reserve(o.vertices.size());
    for (const VecVertex& v : o.vertices) pts.push_back({static_cast<double>(v.x), static_cast<double>(v.y)});
    std::vector<std::vector<PointF>> parts;
    if (o.large) {
      // The margin is in pixels but the clipping in drawing units: at zoom 0.5 it is 20 units. It
      // places the edges that clipping creates outside the window.
      const double m = kClipMargin / zoom_;
      if (closed) {
        parts.push_back(ClipPolygon(pts, left_ - m, top_ - m, right_ + m, bottom_ + m));
      } else {
        parts = ClipLine(pts, left_ - m, top_ - m, right_ + m, bottom_ + m);
      }
    } else {
      parts.push_back(std::move(pts));
    }
    std::vector<std::vector<gdi::Point>> out;
    for (const auto& part : parts) {
      // A closed figure clipped away completely comes back as an empty list.
      if (part.empty()) continue;
      std::vector<gdi::Point> q;
      q.reserve(part.size());
      for (const PointF& p : part) q.push_back(Map(p.x, p.y));
      out.push_back(std::move(q));
    }
    return out;
  }

  void Polygon(const VecObject& o) {
    // A stored width of 0 means no outline, while any other is at least one pixel: width 3 at zoom
    // 0.25 truncates to 0 and is raised to 1.
    const gdi::Pen pen = o.outline_width == 0
                             ? gdi::Pen(gdi::PS_NULL, 1, 0)
                             : gdi::Pen(o.pen_style, std::max(1, PenWidth(std::trunc(o.outline_width * zoom_))),
                                        v_->Colour(o.outline));
    const gdi::Pen old_pen = dc_->SelectObject(pen);
    const gdi::Brush old_brush = dc_->SelectObject(v_->FillBrush(o.fill));
    for (const auto& pts : Points(o, o.closed)) {
      if (o.closed && pts.size() >= 2) dc_->Polygon(pts.data(), static_cast<int>(pts.size()));
      if (!o.closed && pts.size() >= 2) dc_->Polyline(pts.data(), static_cast<int>(pts.size()));
    }
    dc_->SelectObject(old_brush);
    dc_->SelectObject(old_pen);
  }

  void EdgePolygon(const VecObject& o) {
    // Every vertex is mapped and none dropped or clipped, because pts[i] must match o.vertices[i],
    // which holds the width and colour of the edge starting there.
    std::vector<gdi::Point> pts;
    for (const VecVertex& v : o.vertices) pts.push_back(Map(v.x, v.y));
    if (pts.size() < 2) return;
    const gdi::Pen old_pen = dc_->SelectObject(gdi::Pen(gdi::PS_NULL, 1, 0));
    const gdi::Brush old_brush = dc_->SelectObject(v_->FillBrush(o.fill));
    dc_->Polygon(pts.data(), static_cast<int>(pts.size()));
    // Each edge a band reaching width / 2 + 1 pixels to both sides, turned
    // in millimetres so that it is as wide across as along on a display
    // whose pixels are not square.
    const double mx = v_->mm_per_pixel_x() > 0 ? v_->mm_per_pixel_x() : 1;
    const double my = v_->mm_per_pixel_y() > 0 ? v_->mm_per_pixel_y() : mx;
    for (size_t i = 0; i < pts.size(); ++i) {
      // The modulo joins the last point to the first, so the closing edge gets a band too.
      const gdi::Point a = pts[i], b = pts[(i + 1) % pts.size()];
      const double dx = (b.x - a.x) * mx, dy = (b.y - a.y) * my;
      const double len = std::hypot(dx, dy);
      if (len == 0) continue;
      // Half the width in millimetres, turned back into pixels for each axis below. Width 4 gives
      // 3 pixels; on square pixels a horizontal edge then has nx = 0 and ny = 3, a band from 3
      // above to 3 below.
      const double half = (o.vertices[i].width / 2 + 1) * mx;
      const int nx = static_cast<int>(std::lround(-dy / len * half / mx));
      const int ny = static_cast<int>(std::lround(dx / len * half / my));
      const gdi::Point quad[4] = {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
      dc_->SelectObject(v_->FillBrush(o.vertices[i].colour));
      dc_->Polygon(quad, 4);
    }
    dc_->SelectObject(old_brush);
    dc_->SelectObject(old_pen);
  }

  void Road(const VecObject& stored) {
    // Working copies, so that layer 80 can replace them. For a dashed road second_width is the
    // length of the dash and second_colour that of the gap, both in pixels.
    uint8_t colour = stored.line_colour, width = stored.line_width;
    int dash = stored.second_width, gap = stored.second_colour;
    int32_t style = stored.style;
    if (stored.layer == kLayer80) {
      // Layer 80 always draws as a dashed road, whatever its record holds.
      style = 100;
      width = 4;
      colour = 252;
      dash = 1;
      gap = 20;
    }
    // Dashed roads keep their stored width in pixels at each zoom; other roads grow and shrink
    // with the drawing.
    const double factor = style == 100 ? 1.0 : zoom_;
    const int pen_width = PenWidth(std::trunc(width * factor));
    const gdi::COLORREF rgb = v_->Colour(colour);
    if (style < 0) {
      // Divided as a double, so an odd width keeps its half: 3 at zoom 2.5 is 7 pixels, 3.5 to
      // each side.
      Band(stored, PenWidth(width * zoom_) / 2.0, rgb);
      return;
    }
    const gdi::Pen old_pen = dc_->SelectObject(gdi::Pen(gdi::PS_SOLID, pen_width, rgb));
    for (const auto& pts : Points(stored, false)) {
      if (pts.size() < 2) continue;
      if (style != 100 || dash + gap == 0) {
        // A dash pattern of no length would never advance: drawn plain.
        dc_->Polyline(pts.data(), static_cast<int>(pts.size()));
        continue;
      }
      // The pattern begins anew at each vertex.
      for (size_t i = 1; i < pts.size(); ++i) Dashes(pts[i - 1], pts[i], dash, gap);
    }
    dc_->SelectObject(old_pen);
  }

  // Dashes along one segment from its start, only where they can show.
  void Dashes(gdi::Point a, gdi::Point b, int dash, int gap) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (len == 0) return;
    // Points of an unclipped record can lie up to 1e8 pixels out, and stepping through all their
    // dashes would take far too long.
    const gdi::Rect clip = DeviceClip();
    double t0, t1;
    if (!ClipSegment({double(a.x), double(a.y)}, {double(b.x), double(b.y)}, clip.left, clip.top, clip.right,
                     clip.bottom, &t0, &t1))
      return;
    const double step = dash + gap;
    // Starts on a whole multiple of the step, so the dashes stay in place whichever part is
    // visible. With dash 1, gap 20, length 1000 and t0 = 0.25, 250 / 21 rounds down to 11 and s is
    // 231. Road has ruled out a step of zero.
    double s = std::floor(t0 * len / step) * step;
    for (; s <= t1 * len; s += step) {
      // The last dash is cut off at the end of the segment.
      const double e = std::min(len, s + dash);
      dc_->MoveTo(a.x + static_cast<int>(std::lround(dx * s / len)), a.y + static_cast<int>(std::lround(dy * s / len)));
      dc_->LineTo(a.x + static_cast<int>(std::lround(dx * e / len)), a.y + static_cast<int>(std::lround(dy * e / len)));
    }
  }

  gdi::Rect DeviceClip() const {
    gdi::Rect r;
    dc_->GetClipBox(&r);
    // Grown so that a dash whose centre line runs just outside the clip box still shows the part
    // of its width that reaches in.
    return {r.left - kClipMargin, r.top - kClipMargin, r.right + kClipMargin, r.bottom + kClipMargin};
  }

  // A road of negative style: a filled band half wide on each side, the
  // points placed along the bisectors of adjacent segments.
  void Band(const VecObject& o, double half, gdi::COLORREF rgb) {
    std::vector<PointF> pts;
    for (const VecVertex& v : o.vertices) {
      const gdi::Point p = Map(v.x, v.y);
      // Compared after mapping, because different vertices can fall on one pixel at a small zoom,
      // and SegmentNormal would then divide by zero.
      if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y) pts.push_back({double(p.x), double(p.y)});
    }
    if (pts.size() < 2) return;
    std::vector<gdi::Point> left, right;
    for (size_t i = 0; i < pts.size(); ++i) {
      PointF n;
      double reach = half;
      if (i == 0) {
        n = SegmentNormal(pts, 0);
      } else if (i + 1 == pts.size()) {
        n = SegmentNormal(pts, i - 1);
      } else {
        const PointF n1 = SegmentNormal(pts, i - 1), n2 = SegmentNormal(pts, i);
        // The sum of two unit normals points along the bisector. At a right angle its unit vector
        // has a product of 0.707 with n1, so reach is 1.414 times half and the band keeps its
        // width. The bound of 0.25 limits reach to four times half.
        n = {n1.x + n2.x, n1.y + n2.y};
        const double l = std::hypot(n.x, n.y);
        // The line turns straight back on itself: the normals cancel and there is no bisector, so
        // the incoming segment's normal is used.
        if (l < 1e-6) {
          n = n1;
        } else {
          n = {n.x / l, n.y / l};
          // The mitre length, bounded so that sharp turns do not spike.
          reach = half / std::max(0.25, n.x * n1.x + n.y * n1.y);
        }
      }
      left.push_back({ClampToInt(std::lround(pts[i].x + n.x * reach)), ClampToInt(std::lround(pts[i].y + n.y * reach))});
      right.push_back({ClampToInt(std::lround(pts[i].x - n.x * reach)), ClampToInt(std::lround(pts[i].y - n.y * reach))});
    }
    std::vector<gdi::Point> outline = left;
    // The right side is added backwards so that the outline runs round the band instead of
    // crossing it.
    outline.insert(outline.end(), right.rbegin(), right.rend());
    const gdi::Pen old_pen = dc_->SelectObject(gdi::Pen(gdi::PS_NULL, 1, 0));
    const gdi::Brush old_brush = dc_->SelectObject(gdi::Brush::Solid(rgb));
    dc_->Polygon(outline.data(), static_cast<int>(outline.size()));
    dc_->SelectObject(old_brush);
    dc_->SelectObject(old_pen);
  }

  size_t FontIndex(int32_t font) const {
    // Font numbers past the table take its last entry, as tile texts do.
    if (font < 0) return 0;
    // fonts_ must not be empty, or size() - 1 wraps round; Text and Lines test that before
    // calling.
    return std::min<size_t>(static_cast<size_t>(font), v_->fonts_.size() - 1);
  }

  void Text(const VecObject& o) {
    if (v_->fonts_.empty() || o.lines.empty()) return;
    const VecTextLine& line = o.lines[0];
    const gdi::Point at = Map(line.x, line.y);
    // A copy, since the angle and size set below belong to this text and not to the font table.
    gdi::LogFont lf = v_->fonts_[FontIndex(o.font)].font;
    const float factor = std::max(0.1f, o.size_factor);
    // From radians to tenths of a degree, 1800 / pi being 572.9578. Escapement counts
    // anticlockwise while the stored angle runs the other way, hence 3600 minus: a quarter turn of
    // 900 becomes 2700.
    lf.escapement = 3600 - static_cast<int32_t>(std::trunc(line.angle * 572.9578));
    lf.out_precision = gdi::OUT_TT_ONLY_PRECIS;
    lf.width = static_cast<int32_t>(std::trunc(lf.width * factor));
    lf.height = static_cast<int32_t>(std::trunc(lf.height * factor));
    const int old_mode = dc_->SetBkMode(gdi::TRANSPARENT);
    const gdi::Font old_font = dc_->SelectObject(gdi::Font(lf));
    const gdi::COLORREF colour = dc_->GetTextColor();
    dc_->SetTextColor(kHalo);
    // The text is drawn four times in grey, one pixel off to each side, and then once on top in
    // the context's own colour, which leaves a thin halo.
    for (const auto& d : {gdi::Point{-1, 0}, gdi::Point{1, 0}, gdi::Point{0, -1}, gdi::Point{0, 1}})
      dc_->TextOut(at.x + d.x, at.y + d.y, line.text);
    dc_->SetTextColor(colour);
    dc_->TextOut(at.x, at.y, line.text);
    dc_->SelectObject(old_font);
    dc_->SetBkMode(old_mode);
  }

  void Lines(const VecObject& o) {
    if (v_->fonts_.empty()) return;
    std::vector<TextRun> runs;
    for (const VecTextLine& l : o.lines) {
      const gdi::Point at = Map(l.x, l.y);
      // A run holds a pointer to the text inside the object, so the runs must be used while the
      // tile's objects are still there.
      runs.push_back({at.x, at.y, l.angle, &l.text});
    }
    v_->DrawTextRuns(dc_, FontIndex(o.font), o.style_code, o.height, std::max(0.1f, o.size_factor),
                     v_->Colour(o.colour), o.stacking != 0, runs);
  }

  void PictureObject(const VecObject& o) {
    const VectorPicture* picture = v_->Picture(o);
    if (!picture) return;
    const gdi::Point a = Map(o.min_x, o.min_y), b = Map(o.max_x, o.max_y);
    const int w = b.x - a.x, h = b.y - a.y;
    // The picture fills the upright box between the two mapped corners; if they fall on one column
    // or row, or in reverse order, there is no box to fill.
    if (w <= 0 || h <= 0) return;
    CDibDraw::DrawVectorPicture(dc_, *picture, a.x, a.y, w, h, 0, 0, 0, 0);
  }

  void Sub(const VecObject& o) {
    CVectors* sub = v_->SubDrawing(o.sub_drawing);
    if (!sub) return;
    const gdi::Point a = Map(o.min_x, o.min_y), b = Map(o.max_x, o.max_y);
    // One instance serves all objects with the same entry number, so the whole view is set again
    // before each drawing.
    sub->view_origin = {0, 0};
    sub->SetZoom(o.sub_zoom);
    sub->rotation = o.sub_angle;
    // Draw leaves the offset alone for an x or y of 0, so without this line a sub-drawing at the
    // window's edge would keep the offset of its previous use.
    sub->window_offset = a;
    sub->Draw(dc_, a.x, a.y, b.x - a.x, b.y - a.y);
  }

  void Mark(gdi::Point p, bool circle, int size) {
    const int r = size / 2;
    if (circle) {
      dc_->Ellipse(p.x - r, p.y - r, p.x + r, p.y + r);
    } else {
      dc_->Rectangle(p.x - r, p.y - r, p.x + r, p.y + r);
    }
  }

  void EditMarks(const VecObject& o) {
    const gdi::Pen old_pen = dc_->SelectObject(gdi::Pen(gdi::PS_SOLID, 1, gdi::RGB(0, 0, 0)));
    const gdi::Brush old_brush = dc_->SelectObject(gdi::Brush::Null());
    if (o.kind == 1 || o.kind == 6 || o.kind == 7) {
      double sx = 0, sy = 0;
      for (size_t i = 0; i < o.vertices.size(); ++i) {
        const gdi::Point p = Map(o.vertices[i].x, o.vertices[i].y);
        // The first two vertices get circles and the rest squares, which shows where the figure
        // starts and which way it runs.
        Mark(p, i < 2, kEditMark);
        if (i == 0 && o.kind == 1) Mark(p, false, kEditMark / 2);
        sx += o.vertices[i].x;
        sy += o.vertices[i].y;
      }
      if (!o.vertices.empty()) {
        // The mean of the vertices is taken in drawing coordinates and mapped once, so the
        // rounding of single points does not add up.
        const double n = static_cast<double>(o.vertices.size());
        Mark(Map(sx / n, sy / n), true, kEditMark);
      }
    } else {
      // Pictures, sub-drawings and texts: the corners of the (turned) box
      // and its centre.
      const gdi::Point c[4] = {Map(o.min_x, o.min_y), Map(o.max_x, o.min_y), Map(o.max_x, o.max_y),
                               Map(o.min_x, o.max_y)};
      int sx = 0, sy = 0;
      for (const gdi::Point& p : c) {
        Mark(p, false, kEditMark);
        sx += p.x;
        sy += p.y;
      }
      Mark({sx / 4, sy / 4}, false, kEditMark);
    }
    dc_->SelectObject(old_brush);
    dc_->SelectObject(old_pen);
  }

  static constexpr gdi::COLORREF kHalo = gdi::RGB(192, 192, 192);

  CVectors* v_;
  gdi::DeviceContext* dc_;
  // A reference into the drawing held by v_, so the drawing must not be released or reloaded
  // during a pass.
  const VecHeader& h_;
  double zoom_ = 1;
  double cos_ = 1;
  double sin_ = 0;
  double left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  bool stopped_ = false;
};

void CVectors::Draw(gdi::DeviceContext* dc, int x, int y, int width, int height) {
  ++pass_;
  // 0 stands for "keep the present offset" and not for the edge of the window. The offset is taken
  // over even when the tests below end the call.
  if (x != 0) window_offset.x = x;
  if (y != 0) window_offset.y = y;
  if (!drawing_.loaded() || width <= 0 || height <= 0) return;
  // Negated so that a NaN zoom is refused too; Inverse and the clip margin divide by the zoom.
  if (!(zoom_ > 0) || !std::isfinite(zoom_) || !std::isfinite(rotation)) return;
  // The set holds for one call; left full, it would make the next call skip what this one drew.
  drawn_.clear();
  if (background_fill_) dc->FillRect(gdi::Rect{x, y, x + width, y + height}, gdi::Brush::Solid(background_));
  const int old_stretch = dc->SetStretchBltMode(gdi::COLORONCOLOR);
  // With winding fill, parts of a band that overlap in a sharp bend stay filled; the alternate
  // rule would leave holes there.
  const int old_fill = dc->SetPolyFillMode(gdi::WINDING);
  DrawPass pass(this, dc);
  pass.SetWindow(width, height);
  pass.Run();
  layer_flags_.fill(0);
  dc->SetPolyFillMode(old_fill);
  dc->SetStretchBltMode(old_stretch);
}

}  // namespace tebin
