#include "view/production/map_production.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

#include "foundation/util/file_texts.h"
#include "rastermap/map/map_production.h"
#include "rastermap/map/tebin_map.h"
#include "view/palette/color_subst_dlg.h"
#include "view/places/small_dialogs.h"
#include "view/production/export_area_dlg.h"
#include "view/production/map_cutter.h"
#include "view/production/tile_conversion.h"
#include "foundation/ui/small_dialogs.h"
#include "foundation/util/path_utils.h"
#include "foundation/util/text_utils.h"
#include "tebin/core/path_text.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids_shown.h"
#include "tebin/core/hooks.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/common_dialogs.h"
#include "view/ui/kestrin_view.h"

namespace tebin {

namespace {

constexpr const char* kSection = "Production";

}  // namespace

void MapProduction::BindCommands() {
  CKestrinView* v = view_;
  auto with_map = [v](auto fn) {
    return [v, fn] {
      if (CTebinMap* map = v->map_set_open() ? v->raster_map() : nullptr) fn(map);
    };
  };
  auto enable_open = [v](CommandUi& ui) { ui.Enable(v->map_set_open()); };

  v->OnCommand(kCmdSimpleDrawing, with_map([v](CTebinMap* map) {
                 map->SetDrawMode(DrawMode::kSimple);
                 v->InvalidateMapBitmap();
                 v->Invalidate();
               }));
  v->OnCommand(kCmdFastDrawing, with_map([v](CTebinMap* map) {
                 map->SetDrawMode(DrawMode::kFast);
                 v->InvalidateMapBitmap();
                 v->Invalidate();
               }));
  v->OnCommand(kCmdSaveAreas, with_map([](CTebinMap* map) {
                 if (map->SaveAreas() != kMapOk) ShowMessageBox(map->error_text(), MB_OK | MB_ICONEXCLAMATION);
               }));
  v->OnCommand(kCmdRepositionMaps, [v] { v->SetRepositioning(!v->repositioning()); });
  v->OnUpdateCommand(kCmdRepositionMaps, [v](CommandUi& ui) {
    ui.Enable(v->map_set_open());
    ui.SetCheck(v->repositioning() ? 1 : 0);
  });
  v->OnCommand(kCmdBmpToTiles, with_map([this](CTebinMap* map) {
                 const std::string folder = Folder("ConversionFolder", res::kStrBmpFolder);
                 if (!folder.empty()) Done(ConvertBmpToTiles(*map, folder));
               }));
  v->OnCommand(kCmdTilesToBmp, with_map([this](CTebinMap* map) {
                 const std::string folder = Folder("ConversionFolder", res::kStrBmpFolder);
                 if (!folder.empty()) Done(ConvertTilesToBmp(*map, folder));
               }));
  v->OnCommand(kCmdPublish, with_map([this](CTebinMap* map) {
                 const std::string folder = Folder("PublicationFolder", res::kStrPublicationFolder);
                 if (!folder.empty()) Done(CopyTilesTo(*map, folder));
               }));
  v->OnCommand(kCmdVectorTilesToGif, with_map([this](CTebinMap* map) { Done(ConvertVectorTilesToGif(*map)); }));
  v->OnCommand(kCmdTabFiles, with_map([this](CTebinMap* map) {
                 RegistrationOptions o;
                 o.kind = 1;  // MapInfo tables, as the command's name says
                 o.mode = 6;
                 o.destination = Folder("RegistrationFolder", res::kStrTabFolder);
                 if (o.destination.empty()) return;
                 IniFile profile(ApplicationProfilePath());
                 profile.Load();
                 o.converter = profile.GetString(kSection, "Converter", "");
                 Done(WriteRegistrationFiles(*map, o));
               }));
  v->OnCommand(kCmdWorldFiles, with_map([this](CTebinMap* map) {
                 RegistrationOptions o;
                 o.kind = 2;
                 o.mode = 1;
                 Done(WriteRegistrationFiles(*map, o));
               }));
  v->OnCommand(kCmdExport, [this] { ExportSelection(); });
  v->OnCommand(kCmdSaveEditedImages, [this] { SaveEditedImages(); });
  v->OnUpdateCommand(kCmdSaveEditedImages, [this, v](CommandUi& ui) { ui.Enable(v->map_set_open() && !all_saved_); });
  v->OnCommand(kCmdColourSubstitution, [this] { ColourSubstitution(); });
  v->OnCommand(kCmdConvertTiles, [this] {
    converting_tiles_ = !converting_tiles_;
    const std::string folder = Folder("TileFolder", res::kStrTileFolder);
    if (!folder.empty()) Done(SortTileFolder(folder));
  });
  v->OnUpdateCommand(kCmdConvertTiles, [this, v](CommandUi& ui) {
    ui.Enable(v->map_set_open());
    ui.SetCheck(converting_tiles_ ? 1 : 0);
  });
  v->OnCommand(kCmdCutMaps, [this] { CutShownMaps(); });
  v->OnCommand(kCmdCalibrate, [this, v] {
    if (v->map_set_open()) calibration_.Start();
  });
  v->OnUpdateCommand(kCmdCalibrate, [this, v](CommandUi& ui) {
    ui.Enable(v->map_set_open());
    ui.SetCheck(calibration_.active() ? 1 : 0);
  });
  v->OnCommand(kCmdMoveMaps, [this] {
    moving_maps_ = !moving_maps_;
    calibration_.Stop();
  });
  v->OnUpdateCommand(kCmdMoveMaps, [this, v](CommandUi& ui) {
    ui.Enable(v->map_set_open());
    ui.SetCheck(moving_maps_ ? 1 : 0);
  });
  compensation_.BindCommands();
  for (int id : {kCmdSimpleDrawing, kCmdFastDrawing, kCmdSaveAreas, kCmdBmpToTiles, kCmdTilesToBmp, kCmdPublish, kCmdCutMaps,
                 kCmdVectorTilesToGif, kCmdTabFiles, kCmdWorldFiles, kCmdExport, kCmdColourSubstitution})
    v->OnUpdateCommand(id, enable_open);
}

bool MapProduction::OnCalibrationClick(MapPoint at) {
  CTebinMap* map = view_->map_set_open() ? view_->raster_map() : nullptr;
  if (!map || !calibration_.active()) return false;
  const bool ok = calibration_.OnClick(map, at, [this]() -> std::optional<GeoPoint> {
    CPointDlg dialog(view_);
    if (dialog.DoModal() != IDOK) return std::nullopt;
    return GeoPoint{dialog.lon, dialog.lat};
  });
  if (!ok) {
    ShowMessageBox(map->error_text(), MB_OK | MB_ICONEXCLAMATION);
  } else if (!calibration_.active()) {
    view_->InvalidateMapBitmap();
    view_->Invalidate();
  }
  return true;
}

void MapProduction::OnMovingKey(int virtual_key, MapPoint mouse) {
  CTebinMap* map = view_->map_set_open() ? view_->raster_map() : nullptr;
  if (!map) return;
  const double zoom = view_->viewport().zoom();
  const uint16_t found = map->FindMapAt(mouse.x, mouse.y, zoom, -1);
  const int current = found == kNoMap ? -1 : found;
  MapMover::Key key = MapMover::Key::kOther;
  switch (virtual_key) {
    case VK_SPACE: key = MapMover::Key::kSpace; break;
    case VK_LEFT: key = MapMover::Key::kLeft; break;
    case VK_RIGHT: key = MapMover::Key::kRight; break;
    case VK_UP: key = MapMover::Key::kUp; break;
    case VK_DOWN: key = MapMover::Key::kDown; break;
    case 'A':
      if (current >= 0 && current < map->total_maps()) {
        ShowMessageBox(FillPlaceholders(LoadResString(res::kStrOnMap), {map->map_name(current)}), MB_OK);
      }
      break;
    default: break;
  }
  mover_.OnKey(map, current, key, zoom);
  view_->InvalidateMapBitmap();
  view_->Invalidate();
}

void MapProduction::OnConversionClick(MapPoint mouse) {
  CTebinMap* map = view_->map_set_open() ? view_->raster_map() : nullptr;
  if (!map) return;
  const uint16_t found = map->FindMapAt(mouse.x, mouse.y, view_->viewport().zoom(), -1);
  if (found == kNoMap || found >= map->total_maps()) return;
  ConvertMapTile(map, found, [](const std::string& question) {
    return ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
  });
}

std::string MapProduction::Folder(const char* key, uint32_t title) {
  IniFile profile(ApplicationProfilePath());
  profile.Load();
  // The profile keeps cp1252 text; a folder it cannot spell serves this once.
  std::string folder = PathFromCp1252(profile.GetString(kSection, key, ""));
  if (!folder.empty()) return WithTrailingSlash(folder);
  if (RunFolderDialog(folder, LoadResString(title), view_) != IDOK || folder.empty()) return {};
  std::string stored;
  if (StorablePath(folder, ApplicationProfilePath(), &stored)) {
    // Written afresh: the profile may have changed while the dialog was up.
    if (!WriteProfileString(ApplicationProfilePath(), kSection, key, stored)) ShowMessageBox(SettingsNotSavedText(ApplicationProfilePath()), MB_OK | MB_ICONEXCLAMATION);
  }
  return WithTrailingSlash(folder);
}

void MapProduction::Done(int count) {
  SetStatusText(FillPlaceholders(LoadResString(res::kStrFilesWritten), {std::to_string(count)}));
}

void MapProduction::CutShownMaps() {
  CTebinMap* map = view_->map_set_open() ? view_->raster_map() : nullptr;
  if (!map) return;
  CCutBitmapsDlg dialog(view_);
  dialog.folder = map->set_folder();
  if (dialog.DoModal() != IDOK) return;
  const MapSetHeader& h = map->GetSetHeader();
  PixelBox area{h.origin_x, h.origin_y, h.max_right, h.max_bottom};
  if (view_->selection_mode() && view_->selection_shown()) {
    MapPoint nw, se;
    map->GeoToMapPoint(view_->selection_north_west(), &nw);
    map->GeoToMapPoint(view_->selection_south_east(), &se);
    area = PixelBox{std::min(nw.x, se.x), std::min(nw.y, se.y), std::max(nw.x, se.x), std::max(nw.y, se.y)};
  }
  CutParams params;
  params.folder = FromWindowsPath(dialog.folder);
  if (!params.folder.empty() && params.folder.front() != '/') params.folder = JoinPath(map->set_folder(), params.folder);
  params.offset_x = dialog.offset_x;
  params.offset_y = dialog.offset_y;
  params.width = dialog.width;
  params.height = dialog.height;
  params.scale = dialog.scale;
  params.first_number = dialog.first_number;
  params.overwrite = dialog.overwrite != 0;
  params.structures_only = dialog.structures_only != 0;
  CBusyDlg busy(view_, LoadResString(res::kStrCuttingMapsStarts));
  const CutResult result = CutMaps(map, area, params, [&busy](const std::string& text) {
    busy.SetItemText(CBusyDlg::kMessageId, text);
    QCoreApplication::processEvents();
    return busy.cancelled == 0;
  });
  busy.DestroyWindow();
  if (!result.ok) ShowMessageBox(result.error, MB_OK | MB_ICONEXCLAMATION);
  view_->InvalidateMapBitmap();
  view_->Invalidate();
}

void MapProduction::SaveEditedImages() {
  CTebinMap* map = view_->map_set_open() ? view_->raster_map() : nullptr;
  if (!map) return;
  // The raster map's own save loop: one question per edited image, a failed
  // write reported and the next image saved.
  map->SetSaveQuestion(AskSaveImage);
  all_saved_ = map->SaveModifiedImages();
}

void MapProduction::ColourSubstitution() {
  CTebinMap* map = view_->map_set_open() ? view_->raster_map() : nullptr;
  if (!map || map->areas().empty()) return;
  const int area = map->palette_area();
  CColorSubstDlg dialog(map->areas()[static_cast<size_t>(area)].palette, view_);
  // A colour changed in the picker changes the map's palette at once.
  dialog.SetOnPaletteEdit([this, map, area](int index, const PaletteEntry& colour) {
    Palette palette = map->areas()[static_cast<size_t>(area)].palette;
    if (static_cast<size_t>(index) >= palette.size()) return;
    palette[static_cast<size_t>(index)] = colour;
    map->SetAreaPalette(area, palette);
    map->ApplyPaletteChange();
    view_->InvalidateMapBitmap();
    view_->Invalidate();
  });
  if (dialog.DoModal() != IDOK) return;
  map->SetColorSubstitution(dialog.table().data());
  view_->InvalidateMapBitmap();
  view_->Invalidate();
}

void MapProduction::ExportSelection() {
  CTebinMap* map = view_->map_set_open() ? view_->raster_map() : nullptr;
  if (!map) return;
  CExportAreaDlg dialog;
  if (dialog.DoModal() != IDOK || !view_->selection_mode() || !view_->selection_shown()) return;
  const GeoPoint nw = view_->selection_north_west();
  const GeoPoint se = view_->selection_south_east();
  std::string path = dialog.area_file;
  if (path.empty()) return;
  if (path.front() != '/') path = JoinPath(map->set_folder(), path);
  std::string error, unstorable;
  // The road network of the region has no export of its own (the option
  // does nothing).
  if (ExportArea(*map, nw.lon, nw.lat, se.lon, se.lat, path, dialog.copy != 0, &error, nullptr, &unstorable)) return;
  // The error names what failed, in the interface's language; a path the
  // new set's cp1252 file cannot spell included.
  ShowMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace tebin
