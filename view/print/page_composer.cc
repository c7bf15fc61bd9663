/*
 * Paints one page of a print job into a white 32-bit picture, which the map printer scales onto
 * the paper. Compose gets the page's rectangle from the job's layout, DrawBlock fills it with the
 * map and the overlays, and DrawFrame adds neighbour numbers, crosses and side marks, ending with
 * the title block below the frame. The static measuring methods use the same fonts as the drawing,
 * and their results travel in the job, so they must change together with the text they measure. A
 * failed Compose leaves its reason in failure_ until the next call.
 */
#include "view/print/page_composer.h"

#include <algorithm>
#include <cstdio>

#include "tebin/core/string_table.h"
#include "tebin/res/string_ids_shown.h"
#include "tebin/gdi/device_context.h"
#include "tebin/gdi/objects.h"

#include "foundation/geo/angle_text.h"
#include "rastermap/map/tebin_map.h"
#include "rastermap/map_draw/map_drawer.h"
#include "view/viewport/viewport.h"
#include "foundation/util/text_utils.h"

namespace tebin {

namespace {

constexpr int kCrossArm = 10;
constexpr int kSideMark = 20;  // the mark along each side
constexpr int kTick = 10;      // its tick into the map
// LOGFONT values of the title block the drawing layer does not name.
constexpr int kWeightThin = 100;
constexpr uint8_t kOutRasterPrecis = 6;
constexpr uint8_t kClipCharacterPrecis = 1;

constexpr int kTitleHeight = 35;
constexpr int kTitleWidth = 15;
// A picture pixel prints 1/96 inch (at the screen's usual density): 16
// pixels are 12 points.
constexpr int kSmallestTitleHeight = 16;

// The negative height asks for a character height, not a cell height, so code that shrinks the
// font must move it towards zero.
gdi::LogFont TitleFont(bool bold) {
  gdi::LogFont f;
  f.height = -kTitleHeight;
  f.width = kTitleWidth;  // the title font's -15: the width counts as its size, so 15
  f.weight = bold ? gdi::FW_BOLD : kWeightThin;
  f.char_set = gdi::DEFAULT_CHARSET;
  f.out_precision = kOutRasterPrecis;
  f.clip_precision = kClipCharacterPrecis;
  f.quality = gdi::PROOF_QUALITY;
  f.pitch_and_family = 0x30;
  f.face_name = "Arial";
  return f;
}

// A line centred on the frame width (at 0 when it does not fit).
void Centred(gdi::DeviceContext* dc, int frame_width, int y, const std::string& text) {
  const int left = (frame_width - dc->GetTextExtent(text).cx) / 2;
  dc->TextOut(left > 0 ? left : 0, y, text);
}

}  // namespace

// `map` may be null and `overlays` empty: the page is then composed without them.
PageComposer::PageComposer(CTebinMap* map, const PrintJob& job, OverlayDrawer overlays)
    : map_(map), job_(job), overlays_(std::move(overlays)) {}

// Three digits are measured because DrawFrame writes neighbour numbers as "%03d" in the same
// default font. The one-pixel image just gives the context something to measure on.
void PageComposer::UnitTextSize(int* width, int* height) {
  QImage probe(1, 1, QImage::Format_RGB32);
  gdi::DeviceContext dc(&probe);
  const gdi::Size s = dc.GetTextExtent("999");
  *width = s.cx;
  *height = s.cy;
}

std::string PageComposer::PageTitle(int page) {
  return FillPlaceholders(LoadResString(res::kStrPrintPageTitle, "QUADRO %s"), {StringPrintf("%3d", page)});
}

// The page number does not matter here, as the height alone is used. The bold title font must be
// selected first, or the step would be the default font's.
int PageComposer::TitleLineStep() {
  QImage probe(1, 1, QImage::Format_RGB32);
  gdi::DeviceContext dc(&probe);
  dc.SelectObject(gdi::Font(TitleFont(true)));
  return dc.GetTextExtent(PageTitle(0)).cy;
}

// Returns a null picture on failure, with failure_ set; a page without map content is no failure
// and comes back white.
QImage PageComposer::Compose(int page) {
  failure_.clear();
  const PageBlock block = ComputePageBlock(job_, page);
  // Checked before the image is made. Even within the limit, 30000 by 30000 pixels at 4 bytes take
  // 3.6 GB, so the null test below is still needed.
  if (block.picture_width <= 0 || block.picture_height <= 0 || block.picture_width > 30000 ||
      block.picture_height > 30000) {
    failure_ = LoadResString(res::kStrBitmapCreateFailed, "La creazione della bitmap e' fallita");
    return QImage();
  }
  QImage picture(block.picture_width, block.picture_height, QImage::Format_RGB32);
  if (picture.isNull()) {
    failure_ = LoadResString(res::kStrBitmapCreateFailed, "La creazione della bitmap e' fallita");
    return picture;
  }
  picture.fill(Qt::white);
  {
    // The scope ends the context before the picture it paints on is returned.
    gdi::DeviceContext dc(&picture);
    DrawBlock(&dc, block);
    // This switch governs the whole frame, so without crosses the page has no neighbour numbers
    // and no title block either.
    if (job_.crosses) DrawFrame(&dc, block, page);
    dc.Flush();
  }
  return picture;
}

void PageComposer::DrawBlock(gdi::DeviceContext* dc, const PageBlock& block) {
  if (!map_ || !map_->is_open() || block.width <= 0 || block.height <= 0) return;
  const MapSetHeader& h = map_->GetSetHeader();
  // Only the part of the block inside the set is drawn; the rest stays white.
  const int32_t left = std::max(block.x, h.origin_x);
  const int32_t top = std::max(block.y, h.origin_y);
  const int32_t right = std::min(block.x + block.width, h.max_right);
  const int32_t bottom = std::min(block.y + block.height, h.max_bottom);
  if (right <= left || bottom <= top) return;
  // Pixels for one map unit: at zoom 25000 this is 0.4, so a part starting 100 units into the
  // block is drawn from pixel 40.
  const double to_pixels = 10000.0 / job_.zoom;
  const int dx = static_cast<int>((left - block.x) * to_pixels);
  const int dy = static_cast<int>((top - block.y) * to_pixels);
  const int dw = static_cast<int>((right - left) * to_pixels);
  const int dh = static_cast<int>((bottom - top) * to_pixels);
  // The casts drop fractions: a strip 2 units wide at 0.4 gives 0 pixels and is skipped.
  if (dw <= 0 || dh <= 0) return;
  // The clip holds the map and overlays to the part inside the set. It must be undone before
  // DrawFrame, which also draws outside that part.
  dc->SaveDC();
  dc->IntersectClipRect(dx, dy, dx + dw, dy + dh);
  const int status = DrawMap(map_, dc, dx, dy, dw, dh, left, top, right - left, bottom - top, job_.zoom);
  if (status == kMapOk && overlays_) {
    GeoPoint nw, se;
    // The overlays get the corners of the whole block, not of the clipped part, to match the
    // transform, which also starts at the block's corner.
    map_->MapToGeo(block.x, block.y, &nw);
    map_->MapToGeo(block.x + block.width, block.y + block.height, &se);
    const PassTransform transform(map_, job_.zoom, (block.x - h.origin_x) * to_pixels,
                                  (block.y - h.origin_y) * to_pixels, block.frame_width, block.frame_height);
    overlays_(dc, transform, nw, se);
  }
  dc->RestoreDC(-1);
}

void PageComposer::DrawFrame(gdi::DeviceContext* dc, const PageBlock& block, int page) {
  const int W = block.frame_width;
  const int G = block.frame_height;
  const int u = job_.unit_width;
  const int v = job_.unit_height;
  dc->SetBkMode(gdi::TRANSPARENT);
  dc->SetTextColor(gdi::RGB(0, 0, 0));
  // A single page has no neighbours to name; on several, a 0 means that side has none.
  if (job_.page_count() > 1) {
    const gdi::Size digit = dc->GetTextExtent("9");
    const NeighbourPages n = NeighboursOf(job_, page);
    if (n.above) dc->TextOut((W - digit.cx) / 2, 0, StringPrintf("%03d", n.above));
    if (n.right) dc->TextOut(W - u, (G - digit.cy) / 2, StringPrintf("%03d", n.right));
    if (n.left) dc->TextOut(0, (G - digit.cy) / 2, StringPrintf("%03d", n.left));
    if (n.below) dc->TextOut((W - digit.cx) / 2, G - v, StringPrintf("%03d", n.below));
  }
  const gdi::Pen old = dc->SelectObject(gdi::Pen(gdi::PS_SOLID, 3, gdi::RGB(0, 0, 0)));
  auto line = [dc](int x1, int y1, int x2, int y2) {
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
  };
  for (const int x : {u, W - u}) {
    for (const int y : {v, G - v}) {
      line(x - kCrossArm, y, x + kCrossArm, y);
      line(x, y - kCrossArm, x, y + kCrossArm);
    }
  }
  // A mark at the middle of each side, 10 pixels either way, with its tick pointing inwards: added
  // at the top and left, subtracted at the bottom and right.
  const int mx = W / 2;
  const int my = G / 2;
  line(mx - kSideMark / 2, v, mx + kSideMark / 2, v);
  line(mx, v, mx, v + kTick);
  line(mx - kSideMark / 2, G - v, mx + kSideMark / 2, G - v);
  line(mx, G - v, mx, G - v - kTick);
  line(u, my - kSideMark / 2, u, my + kSideMark / 2);
  line(u, my, u + kTick, my);
  line(W - u, my - kSideMark / 2, W - u, my + kSideMark / 2);
  line(W - u, my, W - u - kTick, my);
  dc->SelectObject(old);
  DrawTitleBlock(dc, block, page);
}

void PageComposer::DrawTitleBlock(gdi::DeviceContext* dc, const PageBlock& block, int page) {
  const int W = block.frame_width;
  const int G = block.frame_height;
  // The bold line's step spaces the smaller lines too. With a frame height of 900 and a step of
  // 40, text starts at 940, 980, 1060 and 1100; the third row stays empty.
  const int v = job_.title_line_step();
  const gdi::Font old = dc->SelectObject(gdi::Font(TitleFont(true)));
  Centred(dc, W, G + v, PageTitle(page));
  gdi::LogFont thin = TitleFont(false);
  dc->SelectObject(gdi::Font(thin));
  Centred(dc, W, G + 2 * v,
          FillPlaceholders(LoadResString(res::kStrPrintScale, "Scala 1:%s"),
                           {std::to_string(static_cast<uint32_t>(job_.zoom))}));

  // The corners of the map frame, inside the margins.
  GeoPoint corner[4];  // NO, NE, SO, SE
  if (map_) {
    // Margins here are in map units, like the block: x 1000, width 5000 and margin 60 give 1060
    // and 5940.
    const int32_t l = block.x + block.margin_x;
    const int32_t r = block.x + block.width - block.margin_x;
    const int32_t t = block.y + block.margin_y;
    const int32_t b = block.y + block.height - block.margin_y;
    map_->MapToGeo(l, t, &corner[0]);
    map_->MapToGeo(r, t, &corner[1]);
    map_->MapToGeo(l, b, &corner[2]);
    map_->MapToGeo(r, b, &corner[3]);
  }
  // The corners' initials in the interface's language: NO NE SO SE in Italian.
  const std::string nw = LoadResString(res::kStrCornerNorthWest, "NO"),
                    ne = LoadResString(res::kStrCornerNorthEast, "NE");
  const std::string sw = LoadResString(res::kStrCornerSouthWest, "SO"),
                    se = LoadResString(res::kStrCornerSouthEast, "SE");
  const std::string lon_line =
      nw + " lon:" + FormatAngle(corner[0].lon, true) + " " + ne + " lon:" + FormatAngle(corner[1].lon, true) + " " +
      sw + " lon:" + FormatAngle(corner[2].lon, true) + " " + se + " lon:" + FormatAngle(corner[3].lon, true);
  // The coordinate lines are made smaller until they fit the page picture
  // (wider than the frame in the last column), never below a size that
  // reads on paper; the width keeps the font's proportions.
  const int room = std::max(W, block.picture_width);
  // Heights run -35, -33 and so on to -17, then -16, where the loop ends even if the line is still
  // too wide. The width follows: 33 * 15 / 35 gives 14. The last font selected also serves the
  // latitude line.
  while (dc->GetTextExtent(lon_line).cx > room && -thin.height > kSmallestTitleHeight) {
    thin.height = std::min(thin.height + 2, -kSmallestTitleHeight);
    thin.width = std::max(1, -thin.height * kTitleWidth / kTitleHeight);
    dc->SelectObject(gdi::Font(thin));
  }
  // Centred on the frame, moved left as far as the line needs to stay on
  // the picture.
  const int line_width = dc->GetTextExtent(lon_line).cx;
  int x0 = (W - line_width) / 2;
  if (x0 + line_width > room) x0 = room - line_width;
  // With a frame of 600 and a line of 660, centring gives -30, so the line starts at 0 and runs
  // past the frame.
  if (x0 < 0) x0 = 0;
  dc->TextOut(x0, G + 4 * v, lon_line);
  // Each latitude starts under its longitude value.
  const int value_width = dc->GetTextExtent("00.00.00.000 ").cx;
  const int y = G + 5 * v;
  dc->TextOut(x0, y, nw + " lat:");
  // Steps use the " lon:" labels, since the line above sets the columns. With labels of 60 and
  // values of 150, from x0 = 0 the values start at 60 and 270. Each text drawn also carries the
  // next corner's label.
  int x = x0 + dc->GetTextExtent(nw + " lon:").cx;
  dc->TextOut(x, y, FormatAngle(corner[0].lat, true) + " " + ne + " lat:");
  x += value_width + dc->GetTextExtent(ne + " lon:").cx;
  dc->TextOut(x, y, FormatAngle(corner[1].lat, true) + " " + sw + " lat:");
  x += value_width + dc->GetTextExtent(sw + " lon:").cx;
  dc->TextOut(x, y, FormatAngle(corner[2].lat, true) + " " + se + " lat:");
  x += value_width + dc->GetTextExtent(se + " lon:").cx;
  dc->TextOut(x, y, FormatAngle(corner[3].lat, true));
  dc->SelectObject(old);
}

}  // namespace tebin
