// Draws the program's own pictures with its own writers:
//
//   make_pictures AUTHORS.wmf CAR.vec [CAR.vec...]
//
// AUTHORS.wmf: the picture of "Informazioni sugli Autori", a placeable
// metafile of 800 x 800 units (the dialog stretches it over its window).
// CAR.vec: the vehicle drawing a new fleet's first vehicle ("car.vec") is
// drawn with, a car seen from above heading up, 24 x 40 units (pixels at its
// own size), on a transparent background so that the map shows around it.
// Each file is written whole or not at all.
#include <cstdio>
#include <string>
#include <vector>

#include "rastermap/metafile/wmf_writer.h"
#include "rastermap/vector/vec_drawing.h"
#include "tebin/core/env.h"

namespace tebin {
namespace {

constexpr uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

// GDI values the metafile records carry.
constexpr int kPsSolid = 0, kPsDash = 1, kPsNull = 5;
constexpr int kBsSolid = 0, kBsNull = 1;
constexpr int kTaCenter = 6;
constexpr int kFwNormal = 400, kFwBold = 700;

std::string AuthorsPicture() {
  MetafileWriter w;
  w.WindowOrg(0, 0).WindowExt(800, 800);
  // Objects, in table order: 0-6.
  w.CreatePen(kPsNull, 0, 0);                   // 0
  w.CreateBrush(kBsSolid, Rgb(250, 246, 232));  // 1 paper
  w.CreatePen(kPsSolid, 6, Rgb(60, 90, 140));   // 2 frame
  w.CreateBrush(kBsNull, 0);                    // 3 hollow
  w.CreatePen(kPsSolid, 28, Rgb(150, 150, 150));  // 4 road
  w.CreatePen(kPsDash, 1, Rgb(255, 255, 255));  // 5 centre line
  w.CreateBrush(kBsSolid, Rgb(200, 40, 40));    // 6 pin
  // Paper and frame.
  w.Select(0).Select(1).Rectangle(0, 0, 800, 800);
  w.Select(2).Select(3).RoundRect(24, 24, 776, 776, 60, 60);
  // A road winding across the lower part, with its centre line.
  w.Select(4).Points(0x0325, {{60, 690}, {220, 610}, {380, 650}, {540, 560}, {740, 600}});
  w.Select(5).Points(0x0325, {{60, 690}, {220, 610}, {380, 650}, {540, 560}, {740, 600}});
  // A map pin on the road.
  w.Select(0).Select(6).Ellipse(515, 470, 565, 520);
  w.Points(0x0324, {{518, 505}, {562, 505}, {540, 560}});
  // Texts, centred.
  w.BackgroundMode(1).TextAlign(kTaCenter);
  w.CreateFont(-110, kFwBold, false, "Arial");  // 7
  w.Select(7).TextColour(Rgb(60, 90, 140)).TextOut(400, 90, "TEBIN");
  w.CreateFont(-30, kFwNormal, true, "Arial");  // 8
  w.Select(8).TextColour(Rgb(40, 40, 40)).TextOut(400, 220, "Atlante stradale  \xB7  Road atlas");
  w.CreateFont(-34, kFwBold, false, "Arial");  // 9
  w.Select(9).TextOut(400, 300, "Gruppo Tebin");
  w.CreateFont(-26, kFwNormal, false, "Arial");  // 10
  w.Select(10);
  w.TextOut(400, 350, "Programma, cartine e dati stradali");
  w.TextOut(400, 385, "Program, maps and road data");
  w.TextOut(400, 440, "\xA9 OpenStreetMap contributors (ODbL 1.0)");
  return w.Finish(true, 800);
}

// Palette indexes of the car drawing.
enum : uint8_t { kWhite = 0, kBody = 1, kGlass = 2, kBlack = 3, kLight = 4, kTyre = 5, kRoof = 6 };

std::string CarDrawing() {
  VecFileContent c;
  VecHeader& h = c.header;
  h.version = 112;
  h.width = 24;
  h.height = 40;
  h.tile_width = 24;
  h.tile_height = 40;
  h.columns = 1;
  h.rows = 1;
  h.bg_red = h.bg_green = h.bg_blue = 255;
  h.background_fill = 0;  // the map shows around the car
  h.font_kind = 1;        // a font table, empty
  c.palette.assign(256, PaletteEntry{});
  c.palette[kWhite] = {255, 255, 255, 0};
  c.palette[kBody] = {200, 30, 30, 0};
  c.palette[kGlass] = {60, 90, 130, 0};
  c.palette[kBlack] = {20, 20, 20, 0};
  c.palette[kLight] = {255, 220, 60, 0};
  c.palette[kTyre] = {40, 40, 40, 0};
  c.palette[kRoof] = {170, 20, 20, 0};

  VecTileBuilder b(0, 0);
  constexpr uint8_t kLayer = 3;
  auto box = [&](uint8_t fill, int l, int t, int r, int bottom) {
    b.AddPolygon(kLayer, 0, fill, kBlack, 0, 0, true, {{l, t}, {r, t}, {r, bottom}, {l, bottom}});
  };
  // Tyres under the body's edges.
  box(kTyre, 1, 6, 4, 13);
  box(kTyre, 20, 6, 23, 13);
  box(kTyre, 1, 27, 4, 34);
  box(kTyre, 20, 27, 23, 34);
  // The body, narrower at the nose (top) and the tail, with its outline.
  b.AddPolygon(kLayer, 0, kBody, kBlack, 1, 0, true,
               {{7, 1}, {17, 1}, {21, 5}, {21, 35}, {18, 39}, {6, 39}, {3, 35}, {3, 5}});
  // Windscreen, roof and rear window.
  b.AddPolygon(kLayer, 0, kGlass, kBlack, 0, 0, true, {{6, 12}, {18, 12}, {17, 17}, {7, 17}});
  box(kRoof, 7, 17, 17, 28);
  b.AddPolygon(kLayer, 0, kGlass, kBlack, 0, 0, true, {{7, 28}, {17, 28}, {18, 32}, {6, 32}});
  // Headlights at the nose.
  box(kLight, 6, 2, 9, 4);
  box(kLight, 15, 2, 18, 4);
  if (!b.ok()) return {};
  c.tiles.push_back(b.Finish());
  c.table.resize(1);
  return BuildVecFile(c);
}

bool Write(const std::string& path, const std::string& bytes) {
  if (bytes.empty() || !Env::Default()->ReplaceFileContents(path, bytes)) {
    std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace
}  // namespace tebin

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_pictures AUTHORS.wmf CAR.vec [CAR.vec...]\n");
    return 2;
  }
  if (!tebin::Write(argv[1], tebin::AuthorsPicture())) return 1;
  const std::string car = tebin::CarDrawing();
  for (int i = 2; i < argc; ++i) {
    // The image folder of a set may not exist yet.
    const std::string path = argv[i];
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!tebin::Env::Default()->CreateDir(folder)) {
      std::fprintf(stderr, "make_pictures: cannot make %s\n", folder.c_str());
      return 1;
    }
    if (!tebin::Write(path, car)) return 1;
  }
  return 0;
}
