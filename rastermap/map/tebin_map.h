// CTebinMap: the raster side of one map set. A map-set document owns one for
// its whole life: empty after construction, filled by OpenProject from a
// ".ktr" file (its area files, or the index cache while the set is not
// modified), emptied by DeleteContents. It converts positions between the
// Earth and the set's pixel space (MapPoint), finds the maps under a point,
// keeps the control pairs of compensation, and draws the set through a
// MapCanvas with an image cache bounded by the set's own memory budget.
//
// No Qt here: map_draw/map_drawer.h draws into a device context.
//
// Failing calls return a result code (kMapOk = 1 on success) and keep the
// code and a text in last_error() / error_text() for the caller to show.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geo/geo_point.h"
#include "rastermap/image/palette.h"
#include "rastermap/map/map_canvas.h"
#include "rastermap/map/map_types.h"
#include "rastermap/map/projection.h"
#include "rastermap/map/tvc_tile.h"

namespace tebin {

class Env;
class IniFile;

// A control pair of compensation (32 bytes in the files).
struct CompensationPair {
  GeoPoint theoretical;
  GeoPoint real;
  friend bool operator==(const CompensationPair&, const CompensationPair&) = default;
};

// A non-blank line of an area file and its line number.
struct AreaLine {
  std::string text;
  int number = 0;
};

// The answer of LocateInMap.
struct MapLocation {
  uint16_t map = kNoMap;       // kNoMap when no map holds the point
  MapPoint offset;             // pixel of the point in the map's image
  const PackedDib* dib = nullptr;        // cached DIB (FlagBmpHandles 1) when the scale matches
  CanvasImage* bitmap = nullptr;         // cached bitmap (FlagBmpHandles 0) when the scale matches
};

enum class DrawMode { kFast, kSimple };

// A map image a draw left as a hole, and why.
struct MapImageFailure {
  int map = -1;
  int code = kMapOk;   // kMapImageMissing, or the read error
  std::string text;    // the error text of the failure
  int disk = 0;        // for kMapImageMissing: its area's disk number
};

// A map cut by the production tools, for CTebinMap::AppendMaps.
struct AppendedMap {
  std::string name;  // image file, relative to the area's tile folder (Windows form)
  GeoRect geo;
  PixelBox box;
  int16_t width = 0;
  int16_t height = 0;
  uint32_t scale = 10000;
  uint8_t projection = 0;  // index into the projection table
  uint8_t area = 0;
  uint8_t stamp = 0;       // drawing stamp
  PackedDib image;         // already loaded image for the cache slot; may be empty
};

class CTebinMap {
 public:
  // `env` (not owned) must outlive the object; nullptr is the real file system.
  explicit CTebinMap(Env* env = nullptr);
  ~CTebinMap();
  CTebinMap(const CTebinMap&) = delete;
  CTebinMap& operator=(const CTebinMap&) = delete;

  // ---- Life cycle --------------------------------------------------------
  // Opens a map-set file (a Linux path). Result kMapOk or an error code.
  int OpenProject(const std::string& path);
  void DeleteContents();
  bool is_open() const { return open_; }
  // The file system the set is read and written through.
  Env* env() const { return env_; }

  const MapSetHeader& GetSetHeader() const { return header_; }
  int last_error() const { return last_error_; }
  const std::string& error_text() const { return error_text_; }
  // For kMapImageMissing: the map and its area's disk number.
  int missing_map() const { return missing_map_; }
  int missing_disk() const { return missing_disk_; }
  // The first map whose image could not be drawn by the last DrawMap, or -1.
  // Its piece was filled as a hole and every other map drawn; last_error()
  // and error_text() say why.
  int failed_map() const { return failures_.empty() ? -1 : failures_.front().map; }
  // Every map whose image the last DrawMap could not draw, once each, in
  // the order met: a pass over two damaged images reports both.
  const std::vector<MapImageFailure>& failed_maps() const { return failures_; }

  // ---- Set contents ------------------------------------------------------
  const std::string& project_path() const { return header_.path; }
  const std::string& set_folder() const { return set_folder_; }          // ends in '/'
  const std::string& default_tile_folder() const { return default_tile_folder_; }
  const std::vector<std::string>& image_folders() const { return image_folders_; }
  // Vector drawings over the maps: [VECTORS] Vector1, Vector2, ... up to the
  // first empty value, each a .vec file named like the area files (relative
  // to the set's folder). Their drawing units are the set's map units.
  const std::vector<std::string>& vector_drawings() const { return vector_drawings_; }
  // The drawing layer's loaded form of each, filled on the first draw.
  std::vector<std::unique_ptr<SetDrawing>>& loaded_drawings() { return loaded_drawings_; }
  int total_maps() const { return header_.total_maps; }
  // Per-map tables; index total_maps() is the spare (hole) entry.
  const MapRecord& map_record(int i) const { return maps_[static_cast<size_t>(i)].record; }
  const std::string& map_name(int i) const { return maps_[static_cast<size_t>(i)].name; }
  uint32_t map_scale(int i) const { return maps_[static_cast<size_t>(i)].scale; }
  const PixelBox& pixel_box(int i) const { return maps_[static_cast<size_t>(i)].box; }
  const GeoRect& geo_rect(int i) const { return maps_[static_cast<size_t>(i)].geo; }
  uint8_t map_flags(int i) const { return maps_[static_cast<size_t>(i)].flags; }
  const std::vector<MapArea>& areas() const { return areas_; }
  const std::vector<uint16_t>& left_order() const { return left_order_; }
  const std::vector<uint16_t>& top_order() const { return top_order_; }
  const std::vector<uint32_t>& scales() const { return scales_; }
  const std::array<ProjectionParams, kMaxProjections>& projections() const { return projections_; }
  bool uniform_size() const { return uniform_size_; }
  const std::string& index_cache_path() const { return cache_path_; }

  // ---- Settings the view changes ----------------------------------------
  bool maps_shown() const { return maps_shown_; }
  void SetMapsShown(bool shown) { maps_shown_ = shown; }
  DrawMode draw_mode() const { return draw_mode_; }
  void SetDrawMode(DrawMode mode) { draw_mode_ = mode; }
  bool dib_cache() const { return flag_bmp_handles_ != 0; }  // FlagBmpHandles
  size_t cache_budget() const { return cache_budget_; }
  void SetCacheBudget(size_t bytes) { cache_budget_ = bytes; }
  size_t cache_bytes() const { return cache_bytes_; }
  ColorRef hole_colour() const { return hole_colour_; }
  const PackedDib& hole_pattern() const { return hole_pattern_; }
  // Display depth the hole pattern is made for (true colour by default).
  void SetDisplayBits(int bits) { display_bits_ = bits; }

  // ---- Coordinates -------------------------------------------------------
  // Through the current projection (header().current_projection), with the
  // control pairs when compensation is on. False, with error_text() left
  // alone, when there is no usable current projection (no set open) or the
  // formula gives no finite value; *out is then (0, 0).
  bool GeoToMap(int32_t lon, int32_t lat, MapPoint* out) const;
  // What GeoToMap reads now; false when that cannot be told by value (no
  // set or projection, or compensation, whose pairs change under it).
  bool Conversion(MapConversion* out) const;
  bool GeoToMapPoint(const GeoPoint& g, MapPoint* out) const { return GeoToMap(g.lon, g.lat, out); }
  bool MapToGeo(int32_t x, int32_t y, GeoPoint* out) const;
  bool MapToGeoPoint(const MapPoint& p, GeoPoint* out) const { return MapToGeo(p.x, p.y, out); }
  // National grid metres (status bar, registration files).
  proj::GridPoint GeoToUtm(int32_t lon, int32_t lat) const { return proj::GeoToUtm(lon, lat); }
  // Recomputes the current projection from two map/earth pairs. Refused
  // (false, text set) when the points coincide on an axis or no projection
  // is current; other types than 1-3 change nothing (true).
  bool CalibrateProjection(MapPoint p1, MapPoint p2, GeoPoint g1, GeoPoint g2, int type);

  // ---- Extents, areas, grid, index cache ---------------------------------
  int ComputeSetExtents();
  void BuildAreas();
  void BuildAreaGrid(int area);
  int WriteIndexCache();
  int ReadIndexCache(const std::string& path);
  // The area under a point for a zoom, or -1.
  int FindAreaAt(int32_t x, int32_t y, double zoom) const;
  // The map nearest in scale holding the point: the map number, 0 when the
  // cell is empty, kNoMap when no listed map holds it. `area` -1: look it up.
  uint16_t FindMapAt(int32_t x, int32_t y, double scale, int area) const;
  MapLocation LocateInMap(MapPoint point, double scale);
  // The grid cell of a point in an area (clamped to the grid).
  void CellOf(const MapArea& area, int32_t x, int32_t y, int* column, int* row) const;

  // ---- Area files ---------------------------------------------------------
  int ReadAreaFile(int area);
  // Reads the palette block; without text the area file is opened and
  // searched for it.
  int ReadAreaPalette(MapArea* area, const std::vector<AreaLine>* lines, size_t* pos);
  // Writes an area file back; `area` -1 for the current area, `folder` empty
  // for the set folder.
  int SaveAreaInAscii(int area, const std::string& folder = {});
  int SaveAreas(const std::string& folder = {});
  int current_area() const { return current_area_; }

  // ---- Production -------------------------------------------------------
  // Appends maps after the existing ones (the spare entry stays last) and
  // rebuilds the extents, grids and index cache. The set is marked modified
  // first so that a later open parses the area files; with `rewrite` every
  // area file is written again. Refused (kMapBadData, nothing changed) when
  // no set is open, the map table would overflow or a descriptor is invalid.
  int AppendMaps(std::vector<AppendedMap> maps, bool rewrite);
  // Shifts every map's geographic box and the set's north-west corner by the
  // truncated offsets. Refused (kMapBadData, nothing changed) when an offset
  // or a shifted coordinate leaves the 32-bit range.
  int MoveMaps(double dx, double dy);
  // Map moving of the map maker: shifts map `i`'s pixel box by (dx, dy) map
  // units and its geographic box by (dlon, dlat). Refused (kMapBadData,
  // nothing changed) for a map out of range or a box leaving the 32-bit range.
  int MoveMapBy(int i, int32_t dx, int32_t dy, int32_t dlon, int32_t dlat);
  // The image file of map `i` takes a new name (the map maker's tile
  // conversion). Refused (kMapBadData) for a map out of range or an empty name.
  int SetMapName(int i, const std::string& name);
  // The set's last pixel row, after a map moved up from it.
  void SetMaxBottom(int32_t bottom) { header_.max_bottom = bottom; }
  const PixelBox& map_box(int i) const { return maps_[static_cast<size_t>(i)].box; }
  // Replaces the area's (edited) palette with the colours its reference
  // map's image file holds. A failure leaves the palette as it was.
  int RestoreAreaPalette(int area);
  // The palette editor's change of an area's palette (-1: the current
  // area); ApplyPaletteChange then redraws the images with it.
  void SetAreaPalette(int area, const Palette& palette);
  // The area the palette editor works on: the current one, else the first.
  int palette_area() const {
    return current_area_ >= 0 && static_cast<size_t>(current_area_) < areas_.size() ? current_area_ : 0;
  }

  // ---- Compensation -------------------------------------------------------
  bool compensation_on() const { return compensation_; }
  void SetCompensation(bool on) { compensation_ = on; }
  bool compensation_changed() const { return compensation_changed_; }
  const std::vector<CompensationPair>& compensation_pairs() const { return pairs_; }
  const std::vector<CompensationPair>& previous_pairs() const { return old_pairs_; }
  size_t compensation_capacity() const { return pairs_capacity_; }
  std::string CompensationPath(bool previous) const;
  void StartCompensation();
  int ReadCompensation();
  int ReadOldCompensation();
  void ReleaseOldCompensation() { old_pairs_.clear(); old_capacity_ = 0; }
  int WriteCompensation(bool previous);
  void AddCompensationPair(GeoPoint theoretical, GeoPoint real);
  // Deletes pair i (the anchors 0 and 1 included, as the list dialog does).
  void DeleteCompensationPair(size_t i);
  // Keeps only the two anchors.
  void ClearCompensationPairs();
  void CompensatePoint(GeoPoint* p) const;
  void UncompensatePoint(GeoPoint* p) const;
  void CompensateWithOld(GeoPoint* p) const;
  // Where a network position belongs after a new compensation ("Ricalcola
  // nodi"): moved by the previous pairs, then through the map and back
  // with compensation off (call with it off). A position the map cannot
  // convert keeps the move alone.
  GeoPoint RecompensatedPosition(GeoPoint p) const;

  // ---- Drawing and the image cache ----------------------------------------
  // Paints the part of the set in the map rectangle (MapPoint units) into the
  // device rectangle at zoom z (z / 10000 units per device pixel). Result
  // kMapOk or the error of the first image that failed (see failed_map());
  // only a lack of memory ends the drawing early.
  int DrawMap(MapCanvas* canvas, int dx, int dy, int dw, int dh, double mx, double my, double mw, double mh,
              double zoom);
  // The areas look for their images where the map-set file's [DISKS] says
  // now (after the user named another folder for them).
  void ReloadTileFolders();
  // Frees n bytes of cached images in map order (-1: all), keeping map `keep`.
  void FreeBitmapCache(int64_t n, int keep);
  void ApplyPaletteChange();
  void SetColorSubstitution(const uint8_t table[256]);
  bool color_substitution() const { return substitute_; }
  // Saves every edited cached image, asking first. True when every edited
  // image was saved.
  bool SaveModifiedImages();
  // The question before each save of an edited image (its text given):
  // answers 6 yes, 7 no, 13 yes to all, anything else no. Without one a
  // message box asks, its Cancel standing for yes to all.
  using SaveQuestion = std::function<int(const std::string& text)>;
  void SetSaveQuestion(SaveQuestion ask) { save_question_ = std::move(ask); }
  // The image editing tools mark an image they changed (cache form of
  // FlagBmpHandles 0) so that emptying the cache saves it first.
  void MarkImageEdited(int map);
  // The cached bitmap (FlagBmpHandles 0) of map `map` that the editing tools
  // draw into, when the map's scale is `scale`; null otherwise.
  CanvasImage* CachedBitmapAt(int map, double scale);
  bool IsCached(int map) const;
  double current_zoom() const { return zoom_; }
  uint32_t scale_class() const { return scale_class_; }
  uint8_t drawing_counter() const { return counter_; }

  struct DrawState {
    double zoom = 0;
    DeviceRect device;
    double map_x = 0;
    double map_y = 0;
  };
  DrawState SaveDrawState() const;
  void RestoreDrawState(const DrawState& state);

 private:
  struct MapEntry {
    MapRecord record;
    std::string name;
    uint32_t scale = 0;
    PixelBox box;
    GeoRect geo;
    uint8_t flags = 0;
  };
  struct CacheSlot {
    PackedDib dib;                          // FlagBmpHandles 1
    std::unique_ptr<CanvasImage> bitmap;    // FlagBmpHandles 0
    std::unique_ptr<TvcTile> tile;          // vector tiles: the file in memory
    std::vector<std::unique_ptr<CanvasImage>> pieces;
    size_t bytes = 0;
    bool empty() const { return dib.empty() && !bitmap && !tile; }
  };
  struct Request {
    DeviceRect device;
    double x = 0, y = 0, w = 0, h = 0;
  };

  void SetError(int code, std::string text);
  bool LinearForward(int32_t lon, int32_t lat, MapPoint* out) const;
  bool ProjectionForward(const ProjectionParams& p, int32_t lon, int32_t lat, MapPoint* out) const;
  const ProjectionParams* CurrentProjection() const;
  void NearestPairMove(const std::vector<CompensationPair>& pairs, bool from_real, GeoPoint* p) const;
  std::string ResolveSetPath(const std::string& windows_path, bool* had_drive = nullptr) const;
  std::string TileFolderForDisk(int disk) const;
  int CountAreaMaps(const std::string& area_name, int* count);
  int ReadProjectionBlock(const std::vector<AreaLine>& lines, size_t* pos, size_t map, const std::string& file);
  int ReadCompensationFile(const std::string& path, std::vector<CompensationPair>* pairs, size_t* capacity);
  // False when the map-set file could not be read or written.
  bool WriteFlag(const char* section, const char* key, const char* value);

  // Drawing.
  void ChooseScaleClass(double zoom);
  int DrawSplit(const Request& r);
  int DrawInArea(const Request& r, int area);
  int LoadAndDrawMap(int map, int area, const ImageRect& src, const DeviceRect& dst);
  int LoadAndDrawTile(int map, int area, const ImageRect& src, const DeviceRect& dst);
  int LoadImage(int map, int area);
  // A map's image failed with `code`: true when the drawing goes on around
  // it (the failure is kept, the first for the result), false when it must end.
  bool DrawAround(int map, int code);
  // The folders a map image is looked for in: the area's tile folder, then
  // the extra image folders.
  std::vector<std::string> ImageFoldersOf(const MapArea& area) const;
  int LoadTile(int map, int area);
  void ChargeAndTrim(int map, size_t bytes);
  bool FreeForMemory(int map);
  void FreeSlot(int map);
  bool SaveEditedImage(int map);

  Env* env_;
  bool open_ = false;
  MapSetHeader header_;
  std::string set_folder_;
  std::string default_tile_folder_;
  std::string cache_path_;
  std::vector<std::string> image_folders_;
  std::vector<std::string> vector_drawings_;
  std::vector<std::unique_ptr<SetDrawing>> loaded_drawings_;
  std::vector<MapEntry> maps_;
  std::vector<MapArea> areas_;
  std::vector<uint16_t> left_order_;
  std::vector<uint16_t> top_order_;
  std::vector<uint32_t> scales_;
  std::array<ProjectionParams, kMaxProjections> projections_{};
  bool uniform_size_ = true;

  int last_error_ = kMapOk;
  std::string error_text_;
  int missing_map_ = -1;
  int missing_disk_ = 0;
  // The failures of the draw in progress.
  std::vector<MapImageFailure> failures_;

  bool maps_shown_ = true;
  DrawMode draw_mode_ = DrawMode::kFast;
  int flag_bmp_handles_ = 1;
  size_t cache_budget_ = 0;
  size_t cache_bytes_ = 0;
  ColorRef hole_colour_ = MakeColorRef(0, 255, 255);
  PackedDib hole_pattern_;
  int display_bits_ = 32;
  bool save_all_ = false;  // the user answered yes to all
  SaveQuestion save_question_;
  std::vector<CacheSlot> cache_;
  std::unique_ptr<TilePieceRenderer> vectors_;
  bool substitute_ = false;
  std::array<uint8_t, 256> substitution_{};

  bool compensation_ = false;
  bool compensation_changed_ = false;
  std::vector<CompensationPair> pairs_;
  size_t pairs_capacity_ = 0;
  std::vector<CompensationPair> old_pairs_;
  size_t old_capacity_ = 0;

  // Drawing state.
  double zoom_ = 0;
  uint32_t scale_class_ = 0;
  Request request_;
  MapCanvas* canvas_ = nullptr;
  int current_area_ = -1;
  mutable int last_found_area_ = 0;
  uint8_t counter_ = 0;
};

}  // namespace tebin
