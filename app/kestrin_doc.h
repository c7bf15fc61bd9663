// CKestrinDoc: the document of one open map set. It opens the ".ktr" file
// with its raster maps (CTebinMap) and, through the document data object,
// the road network and everything around it; it keeps the set's folders and
// scale limits, and is the first command target after the map view: its
// command table forwards the map set's menu commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/config_snapshot.h"
#include "app/doc_data.h"
#include "rastermap/map/tebin_map.h"
#include "tebin/ui/document.h"
#include "view/ui/map_view_host.h"

namespace tebin {

class IniFile;

class CKestrinDoc : public Document, public MapViewHost {
 public:
  CKestrinDoc();
  ~CKestrinDoc() override;

  bool OnOpenDocument(const std::string& path) override;
  // Saves the road network; false (the document stays modified) when the
  // save failed or was refused.
  bool OnSaveDocument(const std::string& path) override;
  void DeleteContents() override;
  // Two sets of one file name are told apart as their window titles are.
  std::string NameInQuestion() const override;
  void CloseNetwork();

  bool map_set_open() const { return map_set_open_ != 0; }
  bool network_open() const { return network_open_ != 0; }
  CTebinMap& map() { return map_; }
  CDocData& data() { return data_; }
  std::string map_set_path() const override { return map_set_path_; }
  double min_scale() const override { return min_scale_; }
  double max_scale() const override { return max_scale_; }
  const ConfigSnapshot& config() const { return config_; }
  void SetConfig(const ConfigSnapshot& config) { config_ = config; }
  uint8_t view_option_flag() const { return view_option_; }
  void ToggleViewOptionFlag() { view_option_ = view_option_ ? 0 : 1; }

  // ---- folders (Linux paths, without a trailing '/') --------------------------
  std::optional<std::string> GetMapSetFolder() const;
  std::optional<std::string> GetDiskFolder() const;
  // The setters store a folder in the set's cp1252 file; one that cp1252
  // cannot spell is refused with a message naming it, and nothing changes.
  // A folder the file cannot take is used all the same, and told; the
  // setter then returns false.
  bool SetDiskFolder(const std::string& folder);
  std::optional<std::string> GetImageFolder(int index) const;
  bool SetImageFolder(const std::string& folder);
  const std::string& GetNetFolder() const { return net_folder_; }
  bool SetNetFolder(const std::string& folder);
  std::optional<std::string> GetCatalogFolder(int index) const;
  bool SetCatalogFolder(const std::string& folder);
  // The set's own temporary folder, private to the user and named after the
  // whole set path; created when missing. Empty when it cannot be made.
  std::string GetTempFolder() const;

  // ---- MapViewHost (doc_view_host.cc) -----------------------------------------
  bool IsMapSetOpen() const override { return map_set_open(); }
  bool IsNetworkOpen() const override { return network_open(); }
  CTebinMap* raster_map() override { return &map_; }
  bool save_settings_on_exit() const override { return config_.save_params_on_exit != 0; }
  bool tool_tips_enabled() const override { return true; }
  void ShowTutorial(int number) override;
  bool draw_maps() const override { return map_.maps_shown(); }
  void SetDrawMaps(bool on) override { map_.SetMapsShown(on); }
  QImage& overview_picture() override;
  uint32_t overview_background() const override { return 0x00FFFFFF; }
  void SetOverview(const OverviewInfo& info) override;
  void SetViewMark(int32_t map_x, int32_t map_y) override;
  void ShowScale(double zoom) override;
  void SetDrawingZoom(double zoom) override { data_.SetDrawingZoom(zoom); }
  void DrawOverlays(const ViewTarget& target, GeoPoint north_west, GeoPoint south_east,
                    const OverlayFlags& flags) override;
  void OnViewActivated(CKestrinView* view) override;
  int tool_mode() const override { return const_cast<CDocData&>(data_).tool_mode(); }
  void ResetTool() override;
  bool DispatchMouse(const MapMouseEvent& event) override;
  bool SetToolCursor(CKestrinView* view) override;
  std::string GetMapTipText(GeoPoint position) override;
  bool position_correction_on() const override;
  std::string image_disk_folder() const override { return GetDiskFolder().value_or(""); }
  std::string image_folder() const override { return GetImageFolder(0).value_or(""); }
  void SetImageDiskFolder(const std::string& folder) override;
  bool house_numbers_shown() const override;
  void SetHouseNumbersShown(bool on) override;
  bool RunGotoDialog(GeoPoint* corner1, GeoPoint* corner2) override;
  void GotoPlaceReached() override;
  bool SelectAreaByConditions(GeoPoint* north_west, GeoPoint* south_east) override;
  void DrawVehicles(const ViewTarget& target) override;
  bool GetRouteStartPosition(GeoPoint* out) override;
  bool GetRouteEndPosition(GeoPoint* out) override;
  int coordinate_format() const override;
  void DrawCoverPicture(gdi::DeviceContext* dc, int left, int top, int right, int bottom) override;
  std::optional<int> GpsSpeed(const CKestrinView* view) const override;

 private:
  void RegisterCommands();
  void ReadFolders();
  void ReadScaleLimits();
  void RestoreChildFrameState();
  // Refuses the set at `path` for now, its network being another
  // program's, and tells so naming the set; false.
  bool RefuseHeldSet(const std::string& path);
  // True with the folder's cp1252 text in *stored; otherwise tells the user
  // that the set's file cannot keep that folder.
  bool CanStoreFolder(const std::string& folder, std::string* stored) const;
  // Writes a folder key of the set; a failure is told. False when it was
  // not written.
  bool StoreFolderKey(const char* section, const char* key, const std::string& stored) const;
  // [PATHS] "<prefix><index>" as the file holds it; none when empty.
  std::optional<std::string> ReadNumberedFolder(const char* key_prefix, int index) const;
  // A folder key of the set resolved to a Linux path, or `fallback`.
  std::string ReadFolderKey(const IniFile& ini, const char* section, const char* key,
                            const std::string& fallback) const;

  int32_t map_set_open_ = 0;
  int32_t network_open_ = 0;
  CDocData data_;
  double min_scale_ = 2500.0;
  double max_scale_ = 20000000000.0;
  ConfigSnapshot config_;
  CTebinMap map_;
  std::string map_set_folder_;
  uint8_t view_option_ = 0;
  QImage* overview_ = nullptr;
  std::string map_set_path_;
  std::string net_folder_;
  std::string catalog_folder_;
  std::string image_folder_;
  std::string disk_folder_;
};

// The temporary folder of a map set: below the user's cache folder, private
// to the user, named after the file and a hash of its whole path, so that two
// sets of the same name never share it. Created when missing; empty when it
// cannot be made.
std::string MapSetTempFolder(const std::string& map_set_path);
// True when the extension of the file name is exactly "ktr" or "KTR".
bool HasMapSetExtension(const std::string& path);
// The reference scale the network uses for a set whose finest scale is
// `first_scale`.
double ReferenceScaleFor(uint32_t first_scale);

}  // namespace tebin
