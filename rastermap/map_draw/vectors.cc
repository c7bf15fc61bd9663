#include "rastermap/map_draw/vectors.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "rastermap/image/dib.h"
#include "rastermap/image/gif.h"
#include "rastermap/map_draw/map_drawer.h"
#include "tebin/core/dib_format.h"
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

double RoundTo5Places(double v) { return std::round(v * 100000.0) / 100000.0; }

}  // namespace

CVectors::CVectors() {
  const gdi::DeviceCaps display = gdi::DeviceCaps::Display();
  bits_per_pixel_ = display.bits_pixel;
  planes_ = display.planes;
  horz_res_ = display.horz_res;
  vert_res_ = display.vert_res;
  if (horz_res_ > 0) mm_per_pixel_x_ = RoundTo5Places(static_cast<double>(display.horz_size_mm) / horz_res_);
  if (vert_res_ > 0) mm_per_pixel_y_ = RoundTo5Places(static_cast<double>(display.vert_size_mm) / vert_res_);
  const std::string face = ReadProfileString(ApplicationProfilePath(), "Fonts", "FontName", "Arial");
  if (gdi::FontFamilyExists(face)) {
    gdi::LogFont font;
    font.height = 16;
    font.face_name = face.substr(0, gdi::LogFont::kFaceNameSize - 1);
    // 0 and 0x3FF00000 together are the bit pattern of the double 1.0.
    AddFont(font, 0, 0x3FF00000, 400, -1);
  }
  SetLayerGroups("2,3,4,5,6,7,8,9,10,11,12,13,14,15.16.1.18.17.");
}

CVectors::~CVectors() { DeleteContents(); }

void CVectors::SetPalette(const Palette& palette) {
  palette_.assign(palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(256, palette.size())));
  for (PackedDib& pattern : patterns_) pattern.clear();
}

gdi::Brush CVectors::FillBrush(int index) {
  if (bits_per_pixel_ != 8 || index < 0 || index > 255) return gdi::Brush::Solid(Colour(index));
  // An exact palette colour on an 8-bit display, without dithering.
  PackedDib& pattern = patterns_[static_cast<size_t>(index)];
  if (pattern.empty())
    pattern = CDib::CreatePatternDib(Colour(index), static_cast<uint8_t>(index), &palette_, bits_per_pixel_);
  const std::optional<gdi::Brush> brush = gdi::Brush::DibPattern(pattern.data(), pattern.size());
  return brush ? *brush : gdi::Brush::Solid(Colour(index));
}

size_t CVectors::cached_patterns() const {
  return static_cast<size_t>(
      std::count_if(patterns_.begin(), patterns_.end(), [](const PackedDib& p) { return !p.empty(); }));
}

Palette CVectors::ReadTilePalette(const std::string& path) {
  std::unique_ptr<FileHandle> file = Env::Default()->Open(path, OpenMode::kRead);
  if (!file) return {};
  std::string head(kTvcHeaderSize, '\0');
  size_t got = 0;
  TvcHeader header;
  if (!file->ReadAt(0, head.data(), head.size(), &got) || got != head.size() ||
      !TvcTile::ParseHeader(head, &header) || header.palette_count <= 0 || header.palette_count > 256)
    return {};
  std::vector<uint8_t> entries(4 * static_cast<size_t>(header.palette_count));
  if (!file->ReadAt(kTvcHeaderSize, entries.data(), entries.size(), &got) || got != entries.size()) return {};
  Palette palette;
  for (size_t i = 0; i < entries.size(); i += 4) palette.push_back(DecodePaletteEntry(&entries[i]));
  return palette;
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
  dc.FillRect(gdi::Rect{0, 0, bitmap.width(), bitmap.height()}, FillBrush(image.background));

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
        const gdi::Brush old_brush = dc.SelectObject(FillBrush(p.fill));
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
  const gdi::Bitmap piece = vectors.RenderPieceBitmap(tile, 0);
  if (piece.IsNull()) return {};
  if (palette) *palette = pal;
  return gdi::BitmapToDib(piece, 24);
}

}  // namespace tebin
