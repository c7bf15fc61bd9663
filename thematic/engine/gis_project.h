// CGisProject: the thematic-map project of a document. It owns the polygons
// with their attribute values, the attribute names, the analyses in use and
// their defaults, and the common display settings; it reads and writes the
// data file (.tgd) and the settings file (.tgp).
//
// The user-interface side (menu commands, dialogs, the file dialogs and the
// drawing) lives above: the dialogs hand their confirmed values to the
// setters here, file paths come in chosen, and views are refreshed through
// the `refresh_views` callback. Messages go through ShowMessageBox.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "thematic/engine/gis_polygon.h"
#include "thematic/engine/town_source.h"
#include "tebin/res/string_ids.h"

namespace tebin {

class Env;

// The label font as the thirteen numbers and face name of a LOGFONT, kept
// without the drawing layer's types.
struct ThematicFont {
  int32_t height = 16;
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 400;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strike_out = 0;
  uint8_t char_set = 0;
  uint8_t out_precision = 0;
  uint8_t clip_precision = 0;
  uint8_t quality = 0;
  uint8_t pitch_and_family = 0;
  std::string face_name = "Arial";  // at most 31 bytes
  friend bool operator==(const ThematicFont&, const ThematicFont&) = default;
};

// Result codes of the file operations.
enum GisFileResult : int {
  kGisOk = 0,
  kGisNoMemory = 1,
  kGisReadError = 2,
  kGisWriteError = 3,
  kGisCancelled = 4,
  kGisNotDataFile = 5,
};

// The nine towns that the standard polygons always end with.
inline constexpr uint32_t kFixedTownPolygons[] = {55, 401, 1641, 5180, 5905, 6240, 6832, 7131, 7190};

// Message numbers of the project.

// The key of the map set's [GIS] section naming a data file to open with
// the network (relative to the map set's folder).
inline constexpr char kGisProjectFileKey[] = "ProjectFile";

// What the polygon data dialog edits.
struct PolygonData {
  std::string Name;
  std::vector<std::string> Values;
  uint8_t Priority = 0;
  ColorRef BackColor = 0;
  ColorRef LineColor = 0;
  bool Fill = false, Outline = false, ShowName = false, Centre = false;
  int16_t TextDx = 0, TextDy = 0;
  uint8_t LineWidth = 1;
};

// What the options sheet edits.
struct DisplayOptions {
  uint8_t ShowTownPoly = 1, ShowUserPoly = 1, ShowBackground = 1, ShowBoundary = 1, ShowText = 0, ShowCenter = 0;
  ColorRef DefBackground = 0;
  ColorRef DefBoundary = 0;
  uint8_t UseDefault = 0;
  std::vector<std::string> AttributeNames;
  ThematicFont DefFont;
  ColorRef FontColor = 0;
  uint8_t BoundaryWidth = 2;
  std::string ArchiveFolder;
};

class CGisProject {
 public:
  CGisProject();
  CGisProject(const CGisProject&) = delete;
  CGisProject& operator=(const CGisProject&) = delete;

  // The network's towns (may be null: no town polygons). Must outlive the
  // project or be detached first.
  void Attach(TownSource* towns) { Network = towns; }
  void SetArchiveFolder(std::string folder) { ArchiveFolder = std::move(folder); }
  const std::string& GetArchiveFolder() const { return ArchiveFolder; }
  // File-system seam for the two files (default: the real one).
  void SetEnv(Env* env) { env_ = env; }
  // Called whenever the views must be redrawn.
  std::function<void()> refresh_views;

  // ---- Project lifecycle --------------------------------------------------
  void Reset() { Clear(); }
  // Empties the project and closes it; display settings, the default
  // analyses, the font and ArchiveFolder carry over.
  void Clear();
  // True when no project is open or the user agrees to close it.
  bool ConfirmClose();
  // "Nuovo": a new open project holding the standard town polygons.
  bool New();
  // "Apri": reads `path` (a .tgd file); only kGisOk opens the project.
  int Open(const std::string& path);
  // The same once the user agreed to close the project (or none is open).
  int OpenConfirmed(const std::string& path);
  // "Chiudi".
  bool Close();
  // "Visualizza".
  void ToggleShow();
  // "Salva" to the chosen `path` (.tgd; the .tgp goes beside it).
  int Save(const std::string& path);

  // Reads the data file and its settings file; messages on failure.
  int ReadDataFile(const std::string& path);
  // The settings file (section "GIS"). Write returns false on a write error.
  bool WriteSettings(const std::string& section, const std::string& path) const;
  void ReadSettings(const std::string& section, const std::string& path);

  // ---- Polygons -----------------------------------------------------------
  // Appends a user polygon; 0, or 1 when memory ran out.
  int AddPolygon(const std::vector<GeoPoint>& points, const std::string& name);
  // Outline of polygon `index`: its own points, or a town polygon's border.
  std::vector<GeoPoint> GetPoints(int index);
  GeoRect GetRect(int index);
  // Where polygon `index`'s name and circle go: a town polygon's town
  // position, else CGisPolygon::GetPartCentre.
  GeoPoint GetCentre(int index);
  // The topmost shown polygon with a ring containing (lon, lat), or -1.
  int HitTest(int32_t lon, int32_t lat, const GeoRect& visible);
  // First polygon whose name equals `name` ignoring case, or -1.
  int FindPolygon(const std::string& name) const;
  void RestoreTownPolygons();
  void FillTownPolygon(uint32_t town_id, CGisPolygon* polygon, std::vector<std::string>* values);
  void ApplyProgressiveColours();
  // Deletes the selected user polygons; `invalidate` gets the rectangle of
  // each before it goes. Town polygons stay selected.
  void DeleteSelection(const std::function<void(const GeoRect&)>& invalidate = {});

  // ---- Confirmed dialog values --------------------------------------------
  struct Analyses {
    ProgressiveAnalysis progressive_layer;
    std::vector<DotsAnalysis> dots_layers;
    std::vector<CirclesAnalysis> circles_layers;
    std::vector<int32_t> kinds;
    ProgressiveAnalysis progressive_defaults;
    DotsAnalysis dots_defaults;
    CirclesAnalysis circles_defaults;
  };
  Analyses GetAnalyses() const;
  void SetAnalyses(const Analyses& a);
  void SetProgressiveDefaults(const ProgressiveAnalysis& p);
  void SetDotsDefaults(const DotsAnalysis& d);
  void SetCirclesDefaults(const CirclesAnalysis& c);
  DisplayOptions GetOptions() const;
  void SetOptions(const DisplayOptions& o);
  PolygonData GetPolygonData(int index) const;
  // Stores all but the names; asks whether to switch the common settings
  // off when they hide an appearance change.
  void SetPolygonData(int index, const PolygonData& data, bool appearance_changed);

  // ---- State (the fields of the project) -----------------------------------
  TownSource* Network = nullptr;
  std::vector<CGisPolygon> Polygons;
  std::vector<int32_t> Selection;
  std::vector<GeoPoint> RubberPoints;
  GeoPoint RubberEnd = NoPoint;
  std::vector<std::string> AttributeNames;
  std::vector<DotsAnalysis> DotsLayers;
  std::vector<CirclesAnalysis> CirclesLayers;
  std::vector<int32_t> AnalysisKinds;
  ProgressiveAnalysis ProgressiveLayer;
  ProgressiveAnalysis ProgressiveDefaults;
  DotsAnalysis DotsDefaults;
  CirclesAnalysis CirclesDefaults;
  uint8_t ShowTownPoly = 1, ShowUserPoly = 1, ShowBackground = 1, ShowBoundary = 1, ShowText = 0,
          ShowCenter = 0;
  ColorRef DefBackground = MakeRgb(255, 255, 0);
  ColorRef DefBoundary = MakeRgb(0, 0, 0);
  uint8_t UseDefault = 0;
  ThematicFont DefFont;
  ColorRef FontColor = MakeRgb(0, 0, 0);
  uint8_t BoundaryWidth = 2;
  uint16_t ExcelFirstAttrib = 1;
  int32_t ExcelDataOrder = 0;
  std::string ProjectPath;
  std::string ArchiveFolder;
  uint8_t IsOpen = 0, IsShown = 0, IsModified = 0;

 private:
  void RefreshViews() const {
    if (refresh_views) refresh_views();
  }

  Env* env_ = nullptr;
};

// A border chain longer than this is taken as damaged (a loop).
inline constexpr size_t kMaxBorderPoints = 1u << 20;

// The message text of `id`, or `fallback` when the string table lacks it.
std::string GisMessage(uint32_t id, const char* fallback);

}  // namespace tebin
