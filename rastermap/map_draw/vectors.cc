#include "rastermap/map_draw/vectors.h"

#include <algorithm>
#include <cmath>

#include "rastermap/image/dib.h"
#include "rastermap/image/gif.h"
#include "rastermap/map_draw/map_drawer.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/gdi/dib.h"

namespace tebin {

namespace {

constexpr gdi::COLORREF kHaloColour = gdi::RGB(192, 192, 192);
constexpr uint64_t kMaxTileFileBytes = uint64_t{64} << 20;

std::vector<gdi::Point> ToPoints(const std::vector<TvcPoint>& in) {
  std::vector<gdi::Point> out;
  out.reserve(in.size());
  for (const TvcPoint& p : in) out.push_back({p.x, p.y});
  return out;
}

}  // namespace

CVectors::CVectors() {
  const std::string face = ReadProfileString(ApplicationProfilePath(), "Fonts", "FontName", "Arial");
  gdi::LogFont font;
  font.height = 16;
  font.face_name = face.substr(0, gdi::LogFont::kFaceNameSize - 1);
  // 0 and 0x3FF00000 together are the bit pattern of the double 1.0.
  AddFont(font, 0, 0x3FF00000, 400, -1);
  SetLayerGroups("2,3,4,5,6,7,8,9,10,11,12,13,14,15.16.1.18.17.");
}

CVectors::~CVectors() { DeleteContents(); }

void CVectors::SetPalette(const Palette& palette) {
  palette_.assign(palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(256, palette.size())));
}

void CVectors::AddFont(const gdi::LogFont& font, int32_t a, int32_t b, int32_t c, int slot) {
  if (fonts_.size() >= kMaxFonts) return;
  FontRecord rec;
  rec.values[0] = a;
  rec.values[1] = b;
  rec.values[2] = c;
  rec.font = font;
  if (slot < 0) {
    fonts_.push_back(rec);
    current_font_ = static_cast<int>(fonts_.size()) - 1;
  } else {
    if (static_cast<size_t>(slot) >= fonts_.size()) fonts_.resize(static_cast<size_t>(slot) + 1);
    fonts_[static_cast<size_t>(slot)] = rec;
    current_font_ = slot;
  }
}

void CVectors::RemoveFont(int slot) {
  if (slot < 0) {
    fonts_.clear();
    current_font_ = -1;
  } else if (static_cast<size_t>(slot) < fonts_.size()) {
    fonts_.erase(fonts_.begin() + slot);
  }
}

gdi::COLORREF CVectors::Colour(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= palette_.size()) return gdi::RGB(0, 0, 0);
  const PaletteEntry& e = palette_[static_cast<size_t>(index)];
  return gdi::RGB(e.red, e.green, e.blue);
}

std::unique_ptr<CanvasImage> CVectors::RenderPiece(const TvcTile& tile, int index) {
  gdi::Bitmap bitmap = RenderPieceBitmap(tile, index);
  if (bitmap.IsNull()) return nullptr;
  return std::make_unique<GdiCanvasImage>(std::move(bitmap));
}

gdi::Bitmap CVectors::RenderPieceBitmap(const TvcTile& tile, int index) {
  if (index < 0 || index >= tile.image_count()) return {};
  if (tile.header().kind == kTvcKindVector) {
    TvcImage image;
    if (!tile.DecodeVectorImage(index, &image, nullptr)) return {};
    return RenderVectorImage(image);
  }
  // Bitmap or GIF pieces, coloured through the renderer's palette.
  const std::string_view bytes = tile.ImageBytes(index);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  PackedDib dib;
  Palette unused;
  if (tile.header().kind == kTvcKindGif) {
    CGif gif;
    dib = gif.ReadGifMemory(data, bytes.size(), &unused);
  } else {
    CDib reader;
    dib = reader.ReadDibMemory(data, bytes.size(), &unused);
  }
  if (dib.empty()) return {};
  if (!palette_.empty()) CDib::SetDibColors(&dib, palette_);
  return gdi::DibToBitmap(dib.data(), dib.size());
}

// Background, then the layer list group by group: each group's layers are
// flagged and every object on a flagged layer is drawn in file order.
gdi::Bitmap CVectors::RenderVectorImage(const TvcImage& image) {
  gdi::Bitmap bitmap = gdi::Bitmap::Create(std::max<int>(1, image.width), std::max<int>(1, image.height));
  if (bitmap.IsNull()) return {};
  gdi::DeviceContext dc;
  dc.SelectObject(bitmap);
  dc.FillRect(gdi::Rect{0, 0, bitmap.width(), bitmap.height()}, gdi::Brush::Solid(Colour(image.background)));

  std::vector<uint16_t> passes(image.objects.size(), 0);
  layer_flags_.fill(0);
  size_t pos = 0;
  while (pos < image.layers.size()) {
    const int16_t n = image.layers[pos++];
    const size_t first = pos;
    if (n > 0) pos = std::min(image.layers.size(), pos + static_cast<size_t>(n));
    for (size_t k = first; k < pos; ++k) {
      const int16_t layer = image.layers[k];
      if (layer >= 0 && layer < 256) layer_flags_[static_cast<size_t>(layer)] = 1;
    }
    for (size_t i = 0; i < image.objects.size(); ++i) {
      const TvcObject& obj = image.objects[i];
      if (!layer_flags_[obj.layer]) continue;
      if (obj.kind == 1) {
        const TvcPolygon& p = obj.polygon;
        const std::vector<gdi::Point> pts = ToPoints(p.points);
        const gdi::Pen pen = p.outline_width == 0 ? gdi::Pen(gdi::PS_NULL, 1, 0)
                                                  : gdi::Pen(p.pen_style, p.outline_width, Colour(p.outline));
        const gdi::Pen old_pen = dc.SelectObject(pen);
        const gdi::Brush old_brush = dc.SelectObject(gdi::Brush::Solid(Colour(p.fill)));
        if (pts.size() >= 2) dc.Polygon(pts.data(), static_cast<int>(pts.size()));
        dc.SelectObject(old_brush);
        dc.SelectObject(old_pen);
      } else if (obj.kind == 6) {
        const TvcCasedLine& l = obj.line;
        const std::vector<gdi::Point> pts = ToPoints(l.points);
        auto stroke = [&](uint8_t colour, uint8_t width) {
          const gdi::Pen old = dc.SelectObject(gdi::Pen(l.pen_style, width, Colour(colour)));
          if (pts.size() >= 2) dc.Polyline(pts.data(), static_cast<int>(pts.size()));
          dc.SelectObject(old);
        };
        const uint16_t pass = passes[i]++;
        if (pass == 0) {
          stroke(l.outer, l.outer_width);
        } else if (pass == 1 && l.inner_width > 0) {
          stroke(l.inner, l.inner_width);
          if (l.centre_width > 0) stroke(l.centre, l.centre_width);
        }
      } else if (obj.kind == 8) {
        DrawText(&dc, obj.text);
      }
    }
    for (size_t k = first; k < pos; ++k) {
      const int16_t layer = image.layers[k];
      if (layer >= 0 && layer < 256) layer_flags_[static_cast<size_t>(layer)] = 0;
    }
  }
  dc.Flush();
  dc.SelectObject(gdi::Bitmap());
  return bitmap;
}

void CVectors::DrawText(gdi::DeviceContext* dc, const TvcText& text) {
  if (fonts_.empty()) return;
  std::vector<TextRun> runs;
  for (const TvcTextLine& line : text.lines) runs.push_back({line.x, line.y, line.angle, &line.text});
  DrawTextRuns(dc, std::min<size_t>(text.font, fonts_.size() - 1), text.style, text.height, text.size_factor,
               Colour(text.colour), text.stacking != 0, runs);
}

void CVectors::DrawTextRuns(gdi::DeviceContext* dc, size_t font, int16_t style_code, int16_t height,
                            float size_factor, gdi::COLORREF colour, bool stacking, const std::vector<TextRun>& runs) {
  if (font >= fonts_.size()) return;
  const gdi::LogFont& base = fonts_[font].font;
  const int old_mode = dc->SetBkMode(gdi::TRANSPARENT);
  int x = 0, y = 0, prev_height = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const TextRun& line = runs[i];
    if (i == 0 || !stacking) {
      x = line.x;
      y = line.y;
    } else {
      y = y + prev_height - 2;
    }
    gdi::LogFont lf = base;
    lf.escapement = 3600 - static_cast<int32_t>(std::trunc(line.angle * 572.9578));
    lf.out_precision = gdi::OUT_TT_ONLY_PRECIS;
    int style = style_code;
    lf.underline = 0;
    if (style < -10) {
      lf.underline = 1;
      style += 10;
    }
    if (style < 0) {
      lf.width = 0;
      lf.height = height;
      switch (style) {
        case -1: lf.weight = gdi::FW_NORMAL; lf.italic = 0; break;
        case -2: lf.weight = gdi::FW_NORMAL; lf.italic = 1; break;
        case -3: lf.weight = gdi::FW_BOLD; lf.italic = 0; break;
        case -4: lf.weight = gdi::FW_BOLD; lf.italic = 1; break;
        default: break;
      }
    } else {
      lf.height = static_cast<int32_t>(std::trunc(base.height * size_factor));
      lf.width = static_cast<int32_t>(std::trunc(base.width * size_factor));
    }
    const gdi::Font old_font = dc->SelectObject(gdi::Font(lf));
    // A light grey halo one pixel round, then the text.
    const gdi::COLORREF old_colour = dc->SetTextColor(kHaloColour);
    for (const auto& d : {gdi::Point{-1, 0}, gdi::Point{1, 0}, gdi::Point{0, -1}, gdi::Point{0, 1}})
      dc->TextOut(x + d.x, y + d.y, *line.text);
    dc->SetTextColor(colour);
    dc->TextOut(x, y, *line.text);
    dc->SetTextColor(old_colour);
    prev_height = dc->GetTextExtent(*line.text).cy;
    dc->SelectObject(old_font);
  }
  dc->SetBkMode(old_mode);
}

PackedDib RenderVectorTileFile(const std::string& path, Palette* palette) {
  Env* env = Env::Default();
  const int64_t size = env->FileSize(path);
  if (size < 0 || static_cast<uint64_t>(size) > kMaxTileFileBytes) return {};
  std::string bytes;
  if (!env->ReadFileToString(path, &bytes)) return {};
  TvcTile tile;
  if (!TvcTile::Parse(std::move(bytes), &tile, nullptr)) return {};
  CVectors vectors;
  const Palette pal = TilePalette(tile, 0);
  vectors.SetPalette(pal);
  gdi::Bitmap whole = gdi::Bitmap::Create(tile.header().width, tile.header().height);
  if (whole.IsNull()) return {};
  gdi::DeviceContext dc;
  dc.SelectObject(whole);
  gdi::DeviceContext piece_dc;
  for (int i = 0; i < tile.image_count(); ++i) {
    gdi::Bitmap piece = vectors.RenderPieceBitmap(tile, i);
    if (piece.IsNull()) continue;
    int x, y, w, h;
    tile.PieceRect(i, &x, &y, &w, &h);
    piece_dc.SelectObject(piece);
    dc.BitBlt(x, y, std::min(w, piece.width()), std::min(h, piece.height()), &piece_dc, 0, 0, gdi::SRCCOPY);
    piece_dc.SelectObject(gdi::Bitmap());
  }
  dc.Flush();
  dc.SelectObject(gdi::Bitmap());
  if (palette) *palette = pal;
  return gdi::BitmapToDib(whole, 24);
}

}  // namespace tebin
