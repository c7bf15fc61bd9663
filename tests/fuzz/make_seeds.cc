// Writes the seeds that are easiest made by the program's own writers (vector
// tiles and drawings, network headers, TIFF files) and the reproducers of
// the faults fuzzing found, into tests/fuzz/corpus and tests/fuzz/reproducers.
// Run by hand after a format changes:  fuzz_make_seeds <tests/fuzz folder>
#include <cstdio>
#include <string>
#include <vector>

#include <cstdlib>
#include <filesystem>

#include "netdb/db/db_data.h"
#include "rastermap/map/map_types.h"
#include "rastermap/map/tebin_map.h"
#include "tests/fuzz/targets/monaco_header.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"
#include "rastermap/vector/vec_drawing.h"

namespace tebin {
namespace {

std::string g_root;

void Put(const std::string& folder, const std::string& name, const std::string& bytes) {
  Env::Default()->CreateDir(g_root + folder);
  if (!Env::Default()->ReplaceFileContents(g_root + folder + "/" + name, bytes)) {
    std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), name.c_str());
  }
}

std::string LogFont(int32_t height, const std::string& face) {
  std::string lf;
  PutInt32(&lf, height);
  lf.append(12, '\0');
  PutInt32(&lf, 400);
  lf.append(8, '\0');
  PutFixedText(&lf, face, 32);
  return lf;
}

// One tile with a record of every kind the builder writes.
std::string RichTile(int32_t ox, int32_t oy) {
  VecTileBuilder b(ox, oy);
  b.AddPolygon(3, 0, 5, 1, 2, 0, true, {{ox + 10, oy + 10}, {ox + 40, oy + 10}, {ox + 40, oy + 40}});
  b.AddRoad(4, 0, 7, 8, 3, 1, 0, {{ox, oy}, {ox + 90, oy + 5}, {ox + 95, oy + 60}});
  b.AddText(5, 0, ox + 20, oy + 20, 0.5, 1.0f, 0, "Piazza", ox + 20, ox + 60, oy + 20, oy + 30);
  b.AddTextLines(5, 0, 1.0f, 2, 12, 3, 0, 0, {{ox + 5, oy + 5, 0.0, "Via"}, {ox + 5, oy + 15, 1.57, "Roma"}},
                 ox, ox + 50, oy, oy + 20);
  b.AddEdgePolygon(2, 0, 9, {{ox, oy}, {ox + 99, oy}, {ox + 99, oy + 99}, {ox, oy + 99}});
  b.AddSubDrawing(6, 0, 0, 0.0, 1.0f, ox, ox + 10, oy, oy + 10);
  b.AddReference(0, 24);
  // Far vertices make the record take the large form.
  b.AddRoad(4, 0, 1, 0, 1, 0, 0, {{ox, oy}, {ox + 70000, oy + 70000}});
  return b.Finish();
}

VecFileContent Drawing(int version, int columns, int rows) {
  VecFileContent c;
  VecHeader& h = c.header;
  h.version = version;
  h.width = 100 * columns;
  h.height = 100 * rows;
  h.tile_width = 100;
  h.tile_height = 100;
  h.columns = columns;
  h.rows = rows;
  h.background_fill = 1;
  h.font_kind = 1;
  h.sub_stored = 1;
  h.sub_allocated = 2;
  c.sub_drawings = {"sub\\wheel.vec"};
  c.fonts.push_back({{0, 0x3FF00000, 400}, LogFont(-12, "Arial")});
  for (int t = 0; t < columns * rows; ++t) c.tiles.push_back(RichTile((t % columns) * 100, (t / columns) * 100));
  c.table.resize(c.tiles.size());
  c.palette.resize(256);
  return c;
}

VecFileContent External(int32_t tile_width) {
  VecFileContent c = Drawing(112, 5, 3);
  c.tiles.clear();
  c.header.tile_width = tile_width;
  c.header.external = 1;
  c.header.group_columns = 2;
  c.header.group_rows = 2;
  c.header.external_names = 1;
  c.external_names = {"missing.vtl"};
  return c;
}

void VectorSeeds() {
  Put("corpus/vec_tile", "rich", RichTile(0, 0));
  Put("corpus/vec_tile", "empty", VecTileBuilder(100, 100).Finish());
  Put("corpus/vec_drawing", "grid111", BuildVecFile(Drawing(111, 2, 2)));
  Put("corpus/vec_drawing", "grid112", BuildVecFile(Drawing(112, 3, 2)));
  Put("corpus/vec_drawing", "external112", BuildVecFile(External(100)));
  VecFileContent zero = Drawing(112, 1, 1);
  zero.header.font_kind = 0;
  zero.fonts.clear();
  zero.vector_font_block = BuildVecFontBlock(16);
  Put("corpus/vec_drawing", "vector_font", BuildVecFile(zero));
  // The empty tiles of a missing group were placed at column times a
  // tile width past 32 bits.
  Put("reproducers/vec_drawing", "huge_tile_width_missing_group", BuildVecFile(External(0x7FFFFFFF)));
}

void HeaderSeeds() {
  DBData h = fuzz::MonacoHeader();
  for (int k = kShireKind; k <= kNationKind; ++k) h.LastID[k] = 1;
  Put("corpus/db_header", "monaco_empty", EncodeDBData(h));
  // Last ids and deletion counts far beyond the tables: opening sized id
  // lists and walked the node index from them.
  DBData huge = h;
  huge.LastID[kNodeKind] = 0xFFFFFFF0u;
  huge.LastID[kStreetKind] = 0x7FFFFFFFu;
  huge.TotDel[kStreetKind] = 0x7FFFFFF0u;
  Put("reproducers/db_header", "huge_last_ids", EncodeDBData(huge));
}

// A little-endian TIFF of one 4-pixel grey row with the given compression.
std::string Tiff(uint16_t compression) {
  std::string t = "II";
  PutFixed16(&t, 42);
  PutFixed32(&t, 8);
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  const Entry entries[] = {{256, 3, 1, 4}, {257, 3, 1, 1}, {258, 3, 1, 8},  {259, 3, 1, compression},
                           {262, 3, 1, 1}, {273, 4, 1, 0}, {277, 3, 1, 1}, {278, 3, 1, 1}, {279, 4, 1, 4}};
  const uint32_t n = sizeof(entries) / sizeof(entries[0]);
  const uint32_t strip = 8 + 2 + 12 * n + 4;
  PutFixed16(&t, static_cast<uint16_t>(n));
  for (const Entry& e : entries) {
    PutFixed16(&t, e.tag);
    PutFixed16(&t, e.type);
    PutFixed32(&t, e.count);
    const uint32_t v = e.tag == 273 ? strip : e.value;
    if (e.type == 3) {
      PutFixed16(&t, static_cast<uint16_t>(v));
      PutFixed16(&t, 0);
    } else {
      PutFixed32(&t, v);
    }
  }
  PutFixed32(&t, 0);
  t += std::string("\x10\x20\x30\x40", 4);
  return t;
}

void TiffSeeds() {
  Put("corpus/tiff", "grey_row", Tiff(1));
  // An unsupported compression was refused with an empty message.
  Put("reproducers/tiff", "packbits_says_why", Tiff(32773));
}

// The index cache a map set writes when it opens from its area files.
void IndexCacheSeed(const std::string& sample_set) {
  std::string folder = (std::filesystem::temp_directory_path() / "tebin-seeds-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return;
  folder += "/";
  std::string area;
  Env::Default()->ReadFileToString(sample_set + ".are", &area);
  const std::string name = FileNameOf(sample_set);
  Env::Default()->ReplaceFileContents(folder + name + ".are", area);
  Env::Default()->ReplaceFileContents(folder + name + ".ktr",
                                      "[AREAS]\r\nArea1=" + name + ".are\r\n[FLAGS]\r\nModified=1\r\n");
  {
    CTebinMap map;
    if (map.OpenProject(folder + name + ".ktr") != kMapOk) std::fprintf(stderr, "%s: %s\n", name.c_str(), map.error_text().c_str());
  }
  std::string cache;
  if (Env::Default()->ReadFileToString(folder + name + ".map", &cache)) Put("corpus/index_cache", name + ".map", cache);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace
}  // namespace tebin

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <tests/fuzz folder>\n", argv[0]);
    return 2;
  }
  tebin::g_root = std::string(argv[1]) + "/";
  tebin::VectorSeeds();
  tebin::HeaderSeeds();
  tebin::TiffSeeds();
  const std::string samples = tebin::g_root + "../../samples/";
  tebin::IndexCacheSeed(samples + "monaco/mapset/monaco");
  tebin::IndexCacheSeed(samples + "liechtenstein/mapset/liechtenstein");
  return 0;
}
