#include "thematic/engine/gis_project.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "thematic/engine/analysis.h"
#include "thematic/engine/data_file.h"
#include "thematic/engine/polygon.h"
#include "tebin/core/cp1252.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "tebin/core/path_text.h"
#include "tebin/core/string_table.h"

namespace tebin {

std::string GisMessage(uint32_t id, const char* fallback) {
  std::string text = LoadResString(id);
  return text.empty() ? std::string(fallback) : text;
}

namespace {

void ErrorBox(uint32_t id, const char* fallback) { ShowMessageBox(GisMessage(id, fallback), MB_OK | MB_ICONSTOP); }

// A file that cannot be read is named: the set opens its project unasked.
void FileErrorBox(uint32_t id, const char* fallback, const std::string& path) {
  ShowMessageBox(GisMessage(id, fallback) + "\n" + PathForText(path), MB_OK | MB_ICONSTOP);
}

std::string WithoutExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

}  // namespace

CGisProject::CGisProject() {
  ProgressiveDefaults.Attribute = 1;
  ProgressiveDefaults.StartValue = 0;
  ProgressiveDefaults.EndValue = 1000;
  ProgressiveDefaults.Steps = 2;
  ProgressiveDefaults.Colors = {MakeRgb(255, 255, 0), MakeRgb(255, 0, 0)};
  ProgressiveDefaults.ModifyPoly = 0;
}

void CGisProject::Clear() {
  BusyScope busy(std::string{});
  Selection.clear();
  RubberPoints.clear();
  RubberEnd = NoPoint;
  AttributeNames.clear();
  Polygons.clear();
  ProgressiveLayer.Clear();
  DotsLayers.clear();
  CirclesLayers.clear();
  AnalysisKinds.clear();
  IsOpen = IsShown = IsModified = 0;
  ProjectPath.clear();
}

bool CGisProject::ConfirmClose() {
  if (!IsOpen) return true;
  return ShowMessageBox(GisMessage(res::kStrGisCloseProject, "Chiudere il progetto GIS corrente?"),
                        MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool CGisProject::New() {
  if (!ConfirmClose()) return false;
  Clear();
  RestoreTownPolygons();
  IsOpen = IsShown = 1;
  RefreshViews();
  return true;
}

int CGisProject::Open(const std::string& path) {
  if (!ConfirmClose()) return kGisCancelled;
  return OpenConfirmed(path);
}

int CGisProject::OpenConfirmed(const std::string& path) {
  const int rc = ReadDataFile(path);
  if (rc == kGisOk) {
    IsOpen = IsShown = 1;
    RefreshViews();
  }
  return rc;
}

bool CGisProject::Close() {
  if (!ConfirmClose()) return false;
  Clear();
  RefreshViews();
  return true;
}

void CGisProject::ToggleShow() {
  IsShown = !IsShown;
  RefreshViews();
}

int CGisProject::ReadDataFile(const std::string& path) {
  Env* env = env_ != nullptr ? env_ : Env::Default();
  BusyScope busy(std::string{});
  std::string data;
  if (!env->ReadFileToString(path, &data)) {
    FileErrorBox(res::kStrGisReadError, "Errore di lettura su disco!", path);
    return kGisReadError;
  }
  std::vector<CGisPolygon> polygons;
  std::string error;
  DataFileStatus st;
  try {
    st = DecodeDataFile(data, &polygons, &error);
  } catch (const std::bad_alloc&) {
    Clear();
    ErrorBox(res::kStrNoMemory, "Memoria insufficiente!");
    return kGisNoMemory;
  }
  if (st == DataFileStatus::kNotDataFile) {
    FileErrorBox(res::kStrGisNotDataFile, "Il file selezionato non \xE8 un file di dati GIS", path);
    return kGisNotDataFile;
  }
  // Past the magic the current project is given up, whatever follows.
  Clear();
  if (st != DataFileStatus::kOk) {
    FileErrorBox(res::kStrGisReadError, "Errore di lettura su disco!", path);
    return kGisReadError;
  }
  Polygons = std::move(polygons);
  ProjectPath = WithoutExtension(path);
  ReadSettings("GIS", ProjectPath + ".tgp");
  return kGisOk;
}

int CGisProject::Save(const std::string& path) {
  Env* env = env_ != nullptr ? env_ : Env::Default();
  BusyScope busy(std::string{});
  std::string data;
  try {
    data = EncodeDataFile(Polygons);
  } catch (const std::bad_alloc&) {
    ErrorBox(res::kStrNoMemory, "Memoria insufficiente!");
    return kGisNoMemory;
  }
  if (!env->ReplaceFileContents(path, data)) {
    ErrorBox(res::kStrWriteError, "Errore di scrittura su disco!");
    return kGisWriteError;
  }
  const std::string base = WithoutExtension(path);
  if (!WriteSettings("GIS", base + ".tgp")) {
    ErrorBox(res::kStrWriteError, "Errore di scrittura su disco!");
    return kGisWriteError;
  }
  ProjectPath = base;
  IsModified = 0;
  return kGisOk;
}

int CGisProject::AddPolygon(const std::vector<GeoPoint>& points, const std::string& name) {
  try {
    Polygons.emplace_back(points, name);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  IsModified = 1;
  return 0;
}

std::vector<GeoPoint> CGisProject::GetPoints(int index) {
  std::vector<GeoPoint> out;
  if (index < 0 || static_cast<size_t>(index) >= Polygons.size()) return out;
  const CGisPolygon& p = Polygons[static_cast<size_t>(index)];
  if (!p.Points.empty()) return p.Points;
  if (p.Kind != kTownPolygon || Network == nullptr || p.TownId <= 0) return out;
  TownInfo town;
  if (!Network->GetTown(static_cast<uint32_t>(p.TownId), &town)) return out;
  // A damaged chain could loop: it ends at the first repeat of its start or
  // after kMaxBorderPoints points.
  uint32_t id = town.first_boundary;
  while (id != 0 && out.size() < kMaxBorderPoints) {
    GeoPoint g;
    uint32_t next = 0;
    if (!Network->GetBoundaryPoint(id, &g, &next)) break;
    out.push_back(g);
    if (next == town.first_boundary) break;
    id = next;
  }
  return out;
}

GeoRect CGisProject::GetRect(int index) {
  if (index < 0 || static_cast<size_t>(index) >= Polygons.size()) return GeoRect::Empty();
  const CGisPolygon& p = Polygons[static_cast<size_t>(index)];
  if (p.Kind == kTownPolygon) {
    TownInfo town;
    if (Network != nullptr && p.TownId > 0 && Network->GetTown(static_cast<uint32_t>(p.TownId), &town)) {
      return town.rect;
    }
    return GeoRect::Empty();
  }
  return p.GetBoundingRect();
}

GeoPoint CGisProject::GetCentre(int index) {
  if (index < 0 || static_cast<size_t>(index) >= Polygons.size()) return GeoPoint{};
  const CGisPolygon& p = Polygons[static_cast<size_t>(index)];
  if (p.Kind == kTownPolygon) {
    TownInfo town;
    if (Network != nullptr && p.TownId > 0 && Network->GetTown(static_cast<uint32_t>(p.TownId), &town)) {
      return town.position;
    }
    return GeoPoint{};
  }
  return p.GetPartCentre();
}

namespace {
// Rectangles meet when they overlap or touch.
bool Meets(const GeoRect& a, const GeoRect& b) {
  return a.east >= b.west && a.west <= b.east && a.south <= b.north && a.north >= b.south;
}
}  // namespace

int CGisProject::HitTest(int32_t lon, int32_t lat, const GeoRect& visible) {
  for (int i = static_cast<int>(Polygons.size()) - 1; i >= 0; --i) {
    const CGisPolygon& p = Polygons[static_cast<size_t>(i)];
    const bool town = p.Kind == kTownPolygon;
    if (town ? !ShowTownPoly : !ShowUserPoly) continue;
    if (town && !Meets(GetRect(i), visible)) continue;
    for (const std::vector<GeoPoint>& ring : SplitRings(GetPoints(i))) {
      CPolygon poly;
      poly.SetPoints(ring);
      if (poly.Contains(lon, lat)) return i;
    }
  }
  return -1;
}

int CGisProject::FindPolygon(const std::string& name) const {
  for (size_t i = 0; i < Polygons.size(); ++i) {
    if (EqualsIgnoreCase(Polygons[i].Name, name)) return static_cast<int>(i);
  }
  return -1;
}

void CGisProject::FillTownPolygon(uint32_t town_id, CGisPolygon* polygon, std::vector<std::string>* values) {
  TownInfo town;
  const bool found = Network != nullptr && Network->GetTown(town_id, &town);
  if (!found) town = TownInfo{};
  polygon->TownId = static_cast<int32_t>(town_id);
  polygon->Name = town.name;
  values->resize(2);
  (*values)[0] = std::to_string(town.population);
  (*values)[1] = std::to_string(town.height);
  polygon->Values = *values;
  switch (town.level) {
    case 1: polygon->Priority = 4; break;
    case 2: polygon->Priority = 5; break;
    case 3: polygon->Priority = 1; break;
    case 4: polygon->Priority = 3; break;
    default: polygon->Priority = 2; break;
  }
}

void CGisProject::RestoreTownPolygons() {
  BusyScope busy(std::string{});
  CGisPolygon tmpl(kTownPolygon, 1, "Dummy");
  tmpl.BackColor = DefBackground;
  tmpl.LineColor = DefBoundary;
  tmpl.LineWidth = BoundaryWidth;
  tmpl.TextDx = 8;
  tmpl.TextDy = -4;
  Polygons.clear();
  AttributeNames = {"Popolazione", "Altezza"};
  std::vector<std::string> values(2);
  auto is_fixed = [](uint32_t id) {
    return std::find(std::begin(kFixedTownPolygons), std::end(kFixedTownPolygons), id) !=
           std::end(kFixedTownPolygons);
  };
  try {
    const uint32_t last = Network != nullptr ? Network->LastTownId() : 0;
    for (uint32_t i = 1; i != 0 && i <= last; ++i) {
      TownInfo town;
      if (is_fixed(i) || !Network->GetTown(i, &town) || town.first_boundary == 0) continue;
      FillTownPolygon(i, &tmpl, &values);
      Polygons.push_back(tmpl);
    }
    for (uint32_t id : kFixedTownPolygons) {
      FillTownPolygon(id, &tmpl, &values);
      Polygons.push_back(tmpl);
    }
  } catch (const std::bad_alloc&) {
    ShowMessageBox("Memoria insufficiente per ripristinare i poligoni standard", MB_OK);
  }
  IsModified = 1;
}

void CGisProject::ApplyProgressiveColours() {
  if (!ProgressiveLayer.IsUsed() || !ProgressiveLayer.ModifyPoly) return;
  BusyScope busy(std::string{});
  for (CGisPolygon& p : Polygons) {
    // An empty, missing or unreadable value counts as 0.
    const double v = ParseAttributeValue(p.GetValue(ProgressiveLayer.Attribute - 1)).value_or(0.0);
    const int step = ProgressiveStep(ProgressiveDefaults, v);
    if (step >= 0 && static_cast<size_t>(step) < ProgressiveDefaults.Colors.size()) {
      p.BackColor = ProgressiveDefaults.Colors[static_cast<size_t>(step)];
    }
  }
  ProgressiveLayer.Clear();
  auto it = std::find(AnalysisKinds.begin(), AnalysisKinds.end(), kProgressiveAnalysis);
  if (it != AnalysisKinds.end()) AnalysisKinds.erase(it);
  UseDefault = 0;
}

void CGisProject::DeleteSelection(const std::function<void(const GeoRect&)>& invalidate) {
  std::vector<bool> handled(Selection.size(), false);
  const size_t rounds = Selection.size();
  for (size_t round = 0; round < rounds; ++round) {
    // The unhandled entry with the greatest polygon index (the first of equals).
    size_t best = Selection.size();
    for (size_t k = 0; k < Selection.size(); ++k) {
      if (handled[k]) continue;
      if (best == Selection.size() || Selection[k] > Selection[best]) best = k;
    }
    if (best == Selection.size()) break;
    const int32_t index = Selection[best];
    if (index < 0 || static_cast<size_t>(index) >= Polygons.size() ||
        Polygons[static_cast<size_t>(index)].Kind == kTownPolygon) {
      handled[best] = true;  // town polygons stay, still selected
      continue;
    }
    if (invalidate) invalidate(GetRect(index));
    Polygons.erase(Polygons.begin() + index);
    // Entries naming the deleted polygon again (a Ctrl-click selects twice)
    // go with it; entries above it (town polygons, which a data file may
    // hold after user polygons) move down with their polygons.
    for (size_t k = Selection.size(); k-- > 0;) {
      if (Selection[k] == index) {
        Selection.erase(Selection.begin() + static_cast<ptrdiff_t>(k));
        handled.erase(handled.begin() + static_cast<ptrdiff_t>(k));
      } else if (Selection[k] > index) {
        --Selection[k];
      }
    }
  }
  IsModified = 1;
}

CGisProject::Analyses CGisProject::GetAnalyses() const {
  return Analyses{ProgressiveLayer, DotsLayers,  CirclesLayers,  AnalysisKinds,
                  ProgressiveDefaults, DotsDefaults, CirclesDefaults};
}

void CGisProject::SetAnalyses(const Analyses& a) {
  ProgressiveLayer = a.progressive_layer;
  DotsLayers = a.dots_layers;
  CirclesLayers = a.circles_layers;
  AnalysisKinds = a.kinds;
  ProgressiveDefaults = a.progressive_defaults;
  DotsDefaults = a.dots_defaults;
  CirclesDefaults = a.circles_defaults;
  IsModified = 1;
  ApplyProgressiveColours();
  RefreshViews();
}

void CGisProject::SetProgressiveDefaults(const ProgressiveAnalysis& p) {
  ProgressiveDefaults = p;
  IsModified = 1;
  if (ProgressiveLayer.IsUsed()) {
    const uint16_t attribute = ProgressiveLayer.Attribute;
    ProgressiveLayer = p;
    ProgressiveLayer.Attribute = attribute;
    RefreshViews();
  }
}

void CGisProject::SetDotsDefaults(const DotsAnalysis& d) {
  DotsDefaults = d;
  IsModified = 1;
  if (!DotsLayers.empty()) {
    DotsLayers[0].Value = d.Value;
    DotsLayers[0].Width = d.Width;
    DotsLayers[0].Color = d.Color;
    RefreshViews();
  }
}

void CGisProject::SetCirclesDefaults(const CirclesAnalysis& c) {
  CirclesDefaults = c;
  IsModified = 1;
  if (!CirclesLayers.empty()) {
    CirclesLayers[0].Value = c.Value;
    CirclesLayers[0].Background = c.Background;
    CirclesLayers[0].Boundary = c.Boundary;
    RefreshViews();
  }
}

DisplayOptions CGisProject::GetOptions() const {
  DisplayOptions o;
  o.ShowTownPoly = ShowTownPoly;
  o.ShowUserPoly = ShowUserPoly;
  o.ShowBackground = ShowBackground;
  o.ShowBoundary = ShowBoundary;
  o.ShowText = ShowText;
  o.ShowCenter = ShowCenter;
  o.DefBackground = DefBackground;
  o.DefBoundary = DefBoundary;
  o.UseDefault = UseDefault;
  o.AttributeNames = AttributeNames;
  o.DefFont = DefFont;
  o.FontColor = FontColor;
  o.BoundaryWidth = BoundaryWidth;
  o.ArchiveFolder = ArchiveFolder;
  return o;
}

void CGisProject::SetOptions(const DisplayOptions& o) {
  ShowTownPoly = o.ShowTownPoly;
  ShowUserPoly = o.ShowUserPoly;
  ShowBackground = o.ShowBackground;
  ShowBoundary = o.ShowBoundary;
  ShowText = o.ShowText;
  ShowCenter = o.ShowCenter;
  DefBackground = o.DefBackground;
  DefBoundary = o.DefBoundary;
  UseDefault = o.UseDefault;
  AttributeNames = o.AttributeNames;
  DefFont = o.DefFont;
  FontColor = o.FontColor;
  BoundaryWidth = o.BoundaryWidth;
  ArchiveFolder = o.ArchiveFolder;
  IsModified = 1;
  RefreshViews();
}

PolygonData CGisProject::GetPolygonData(int index) const {
  PolygonData d;
  if (index < 0 || static_cast<size_t>(index) >= Polygons.size()) return d;
  const CGisPolygon& p = Polygons[static_cast<size_t>(index)];
  d.Name = p.Name;
  d.Values = p.Values;
  d.Priority = p.Priority;
  d.BackColor = p.BackColor;
  d.LineColor = p.LineColor;
  d.Fill = p.Flags & kPolyFill;
  d.Outline = p.Flags & kPolyOutline;
  d.ShowName = p.Flags & kPolyName;
  d.Centre = p.Flags & kPolyCentre;
  d.TextDx = p.TextDx;
  d.TextDy = p.TextDy;
  d.LineWidth = p.LineWidth;
  return d;
}

void CGisProject::SetPolygonData(int index, const PolygonData& d, bool appearance_changed) {
  if (index < 0 || static_cast<size_t>(index) >= Polygons.size()) return;
  CGisPolygon& p = Polygons[static_cast<size_t>(index)];
  p.Name = d.Name;
  p.Values = d.Values;
  p.Priority = d.Priority;
  p.BackColor = d.BackColor;
  p.LineColor = d.LineColor;
  p.Flags = static_cast<uint8_t>((p.Flags & 0xF0) | (d.Fill ? kPolyFill : 0) | (d.Outline ? kPolyOutline : 0) |
                                 (d.ShowName ? kPolyName : 0) | (d.Centre ? kPolyCentre : 0));
  p.TextDx = d.TextDx;
  p.TextDy = d.TextDy;
  p.LineWidth = d.LineWidth;
  IsModified = 1;
  if (UseDefault && appearance_changed &&
      ShowMessageBox(GisMessage(res::kStrGisCommonSettings,
                                "Le modifiche sono visibili solo senza le impostazioni comuni. Disattivarle?"),
                     MB_YESNO | MB_ICONQUESTION) == IDYES) {
    UseDefault = 0;
  }
  RefreshViews();
}

}  // namespace tebin
