// Vector drawings (".vec", signature "vec111" or "vec112"): a drawing in its
// own units cut into a grid of tiles of object records, with its sub-drawing
// table, fonts, 256-colour palette and a companion settings file (".ini").
// VecDrawing reads one drawing, checks every count, length and offset once
// and decodes each tile's records into plain values that the renderer
// (map_draw/vectors.h) walks without changing them. Tiles kept in separate
// files are read on first use, a whole group per file. The byte layouts are
// drawn in vec_drawing.cc; VecTileBuilder and BuildVecFile write them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rastermap/image/palette.h"

namespace tebin {

class Env;

inline constexpr size_t kVecSignatureSize = 8;
inline constexpr size_t kVecHeader111Size = 52;
inline constexpr size_t kVecHeader112Size = 72;  // 52 + 20
inline constexpr size_t kVecTileHeadSize = 24;   // 6 x 4
inline constexpr size_t kVecSubDrawingSize = 34;  // 30 + 4
inline constexpr size_t kVecSubDrawingNameSize = 30;
inline constexpr size_t kVecExternalNameSize = 16;
inline constexpr size_t kVecFontRecordSize = 72;  // 3 x 4 + 60-byte LOGFONT
inline constexpr size_t kVecFontRecord111Size = 1096;
inline constexpr size_t kVecFontBlockHeadSize = 1034;
inline constexpr size_t kVecPaletteBytes = 1024;  // 256 x 4
inline constexpr int kVecMaxFonts = 50;
// Small-form vertices are relative to the tile's origin and fit in an int16.
inline constexpr int32_t kVecSmallFormReach = 30000;

struct VecHeader {
  int version = 112;  // 111 or 112
  int32_t width = 0;
  int32_t height = 0;
  int32_t tile_width = 0;
  int32_t tile_height = 0;
  int32_t columns = 0;
  int32_t rows = 0;
  uint8_t bg_red = 0, bg_green = 0, bg_blue = 0;
  int16_t sub_stored = 0;
  int16_t sub_allocated = 0;
  int32_t font_kind = 0;  // not 0: font table; 0: vector font block
  int32_t background_fill = 0;
  // Version 112 only (0 in a version-111 drawing).
  uint8_t external = 0;
  int16_t external_names = 0;
  int16_t group_columns = 0;
  int16_t group_rows = 0;
  int32_t origin_x = 0;
  int32_t origin_y = 0;
  int32_t origin_z = 0;
};

struct VecTileEntry {
  int16_t file = 0;    // external file number (version 112)
  int32_t offset = 0;  // file offset of the tile block in the drawing
};

// A font record: three values kept with it and the 60 bytes of a LOGFONT.
struct VecFont {
  int32_t values[3] = {0, 0, 0};
  std::string logfont;  // 60 bytes
};

struct VecVertex {
  int32_t x = 0;  // drawing coordinates (the tile's origin already added)
  int32_t y = 0;
  int32_t z = 0;
  uint8_t width = 0;   // kind 7: the edge to the next vertex
  uint8_t colour = 0;
};

struct VecTextLine {
  int32_t x = 0;  // drawing coordinates
  int32_t y = 0;
  double angle = 0;  // radians
  std::string text;
};

// One decoded object record. Which members mean something depends on kind.
struct VecObject {
  uint8_t kind = 0;
  uint8_t flags = 0;  // bit 0: edit marks
  uint8_t layer = 0;
  uint32_t offset = 0;  // of the record in its tile block
  int32_t min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  bool large = false;
  // Kinds 1, 6, 7: the vertices; kind 1 also closed.
  std::vector<VecVertex> vertices;
  bool closed = false;
  uint8_t fill = 0;           // 1, 7
  uint8_t outline = 0;        // 1
  uint8_t outline_width = 0;  // 1
  int32_t pen_style = 0;      // 1
  uint8_t line_colour = 0;    // 6
  uint8_t second_colour = 0;  // 6: the gap length of dashed roads
  uint8_t line_width = 0;     // 6
  uint8_t second_width = 0;   // 6: the dash length of dashed roads
  int32_t style = 0;          // 6: 100 dashed, < 0 band
  // Kind 2 (one line in `lines`) and kind 8.
  std::vector<VecTextLine> lines;
  float size_factor = 1;
  int32_t font = 0;
  int16_t style_code = 0;  // 8
  int16_t height = 0;      // 8
  int16_t colour = 0;      // 8
  int16_t stacking = 0;    // 8
  // Kind 4.
  std::string picture;
  std::vector<PaletteEntry> transparent;
  // Kind 5.
  int16_t sub_drawing = 0;
  double sub_angle = 0;
  float sub_zoom = 1;
  // Kind 3.
  int32_t ref_tile = 0;
  int32_t ref_offset = 0;
};

// A tile block: its 24-byte head, its stored bytes and the decoded records.
struct VecTile {
  int32_t size = 0;   // block size the writer asked for
  int32_t count = 0;  // object records
  int32_t used = 0;   // bytes in use, head included
  int32_t origin_x = 0;
  int32_t origin_y = 0;
  int32_t origin_z = 0;
  std::vector<VecObject> objects;
  // The record that starts at `offset`, or null.
  const VecObject* ObjectAt(uint32_t offset) const;
};

// The companion settings (section "Records").
struct VecSettings {
  int32_t pen_colour = 0;
  int32_t pen_thickness = 1;
  int32_t brush_colour = 0;
  int32_t pen_style = 0;
  uint8_t detail = 3;
  double zoom = 1;
};
bool ReadVecSettings(const std::string& ini_path, VecSettings* settings, Env* env = nullptr);
bool WriteVecSettings(const std::string& ini_path, const VecSettings& settings, Env* env = nullptr);

// The companion settings file of a drawing (its extension replaced by
// "ini") and the folder its sub-drawings, pictures and tile files are named
// relative to.
std::string VecSettingsPath(const std::string& drawing_path);
std::string VecFolder(const std::string& drawing_path);
// A name stored in a drawing (Windows form) as a path below `folder`.
std::string VecNamedPath(const std::string& folder, const std::string& stored_name, Env* env = nullptr);

class VecDrawing {
 public:
  // `env` (not owned) must outlive the drawing; nullptr: the real file system.
  explicit VecDrawing(Env* env = nullptr);
  ~VecDrawing();
  VecDrawing(const VecDrawing&) = delete;
  VecDrawing& operator=(const VecDrawing&) = delete;

  // Reads the drawing (a Linux path). False, with error(), when the file
  // does not open, its signature is unknown, or anything in it is short or
  // out of range; what was read stays until Release.
  bool Load(const std::string& path);
  // Forgets the drawing; deletes the editors' temporary tile files (the
  // external names with "tmp" for their first three characters).
  void Release();

  bool loaded() const { return loaded_; }
  const std::string& error() const { return error_; }
  const VecHeader& header() const { return header_; }
  const std::string& path() const { return path_; }
  const std::string& folder() const { return folder_; }
  int tile_count() const { return static_cast<int>(tiles_.size()); }
  const std::vector<VecTileEntry>& tile_table() const { return table_; }
  const std::vector<std::string>& external_names() const { return external_names_; }
  // sub_allocated entries; those beyond the stored ones are empty.
  const std::vector<std::string>& sub_drawings() const { return sub_drawings_; }
  const std::vector<VecFont>& fonts() const { return fonts_; }
  const std::string& vector_font_block() const { return font_block_; }
  const Palette& palette() const { return palette_; }
  // Block sizes of the tiles read so far.
  uint64_t tile_bytes() const { return tile_bytes_; }
  // The block size of an empty tile: 20000 bytes, less with many tiles.
  int32_t tile_budget() const { return tile_budget_; }

  // Tile t, read with its group on first use for external tiles (a missing
  // group file gives empty tiles); null for a tile number out of range or a
  // tile file that cannot be read.
  const VecTile* LockTile(int t);

 private:
  class Reader;
  bool Fail(const std::string& text);
  // The parts of the file in their order; each failing one sets the error.
  bool ReadHeader(Reader* in);
  bool ReadTileTable(Reader* in);
  bool ReadTiles(Reader* in);
  bool ReadSubDrawings(Reader* in);
  bool ReadFontRecords(Reader* in);
  bool SkipFontGlyphs(Reader* in);
  bool ReadVectorFontBlock(Reader* in);
  bool ReadPalette(Reader* in);
  bool ReadTileBlock(Reader* in, VecTile* tile);
  bool ReadExternalGroup(int t);
  VecTile EmptyTile(int t) const;

  Env* env_;
  bool loaded_ = false;
  std::string error_;
  VecHeader header_;
  std::string path_;
  std::string folder_;
  std::vector<VecTileEntry> table_;
  std::vector<std::unique_ptr<VecTile>> tiles_;  // null until read
  std::vector<std::string> external_names_;
  std::vector<std::string> sub_drawings_;
  std::vector<VecFont> fonts_;
  std::string font_block_;
  Palette palette_;
  uint64_t tile_bytes_ = 0;
  int32_t tile_budget_ = 20000;
};

// Decodes the object records of a tile block (its whole used bytes, head
// included) into tile->objects; false, with a reason, for a damaged record.
bool DecodeVecTile(const std::string& block, VecTile* tile, std::string* error);

// ---- Writers, for tools and tests ------------------------------------------

// Appends object records to one tile block in the stored layouts. Vertices
// and positions are given in drawing coordinates; a record whose box reaches
// more than 30000 units beyond the tile's origin is written in the large form.
class VecTileBuilder {
 public:
  VecTileBuilder(int32_t origin_x, int32_t origin_y);
  // Each returns the record's offset in the block.
  uint32_t AddPolygon(uint8_t layer, uint8_t flags, uint8_t fill, uint8_t outline, uint8_t outline_width,
                      int32_t pen_style, bool closed, const std::vector<VecVertex>& vertices);
  uint32_t AddRoad(uint8_t layer, uint8_t flags, uint8_t colour, uint8_t second, uint8_t width, uint8_t second_width,
                   int32_t style, const std::vector<VecVertex>& vertices);
  uint32_t AddEdgePolygon(uint8_t layer, uint8_t flags, uint8_t fill, const std::vector<VecVertex>& vertices);
  // Kind 2; the box is given (the writer cannot measure text).
  uint32_t AddText(uint8_t layer, uint8_t flags, int32_t x, int32_t y, double angle, float size_factor, int32_t font,
                   const std::string& text, int32_t min_x, int32_t max_x, int32_t min_y, int32_t max_y);
  // Kind 8.
  uint32_t AddTextLines(uint8_t layer, uint8_t flags, float size_factor, int16_t style_code, int16_t height,
                        int16_t colour, int16_t stacking, uint8_t font, const std::vector<VecTextLine>& lines,
                        int32_t min_x, int32_t max_x, int32_t min_y, int32_t max_y);
  uint32_t AddPicture(uint8_t layer, uint8_t flags, const std::string& name,
                      const std::vector<PaletteEntry>& transparent, int32_t min_x, int32_t max_x, int32_t min_y,
                      int32_t max_y);
  uint32_t AddSubDrawing(uint8_t layer, uint8_t flags, int16_t entry, double angle, float zoom, int32_t min_x,
                         int32_t max_x, int32_t min_y, int32_t max_y);
  uint32_t AddReference(int32_t tile, int32_t offset);

  // The whole block: head (size = max(used, `size`)) then the records.
  std::string Finish(int32_t size = 0) const;
  // False once a record was too long for its 16-bit length (or had more
  // than 32767 vertices): the block must not be written then.
  bool ok() const { return ok_; }

 private:
  uint32_t Head(uint8_t kind, uint8_t layer, uint8_t flags, int32_t min_x, int32_t max_x, int32_t min_y,
                int32_t max_y);
  // The head of a record boxed by its vertices; `large` (if given) tells
  // whether they take the large form.
  uint32_t ShapeHead(uint8_t kind, uint8_t layer, uint8_t flags, const std::vector<VecVertex>& vertices, bool* large);
  void Close(uint32_t start);
  void PutVertices(const std::vector<VecVertex>& vertices, bool large);
  bool IsLarge(int32_t max_x, int32_t max_y) const;

  int32_t origin_x_;
  int32_t origin_y_;
  int32_t count_ = 0;
  bool ok_ = true;
  std::string records_;
};

struct VecFileContent {
  VecHeader header;
  std::vector<VecTileEntry> table;            // offsets filled in by BuildVecFile for inline tiles
  std::vector<std::string> tiles;             // inline tile blocks (none with external tiles)
  std::vector<std::string> external_names;
  std::vector<std::string> sub_drawings;      // header.sub_stored of them are written
  std::vector<VecFont> fonts;                 // font kind not 0
  std::string vector_font_block;              // font kind 0: 1034 bytes or more
  Palette palette;                            // 256 entries written (missing ones 0)
};
// The file image of a drawing.
std::string BuildVecFile(const VecFileContent& content);
// A vector font block of `extra` bytes beyond its 1034-byte head.
std::string BuildVecFontBlock(size_t extra);
// The file image of an external tile group: its blocks back to back.
std::string BuildVecTileGroup(const std::vector<std::string>& blocks);

}  // namespace tebin
