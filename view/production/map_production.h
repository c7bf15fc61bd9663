// The map maker's commands of the map view: drawing mode, saving the area
// files, repositioning every map, tile conversions, copies for publication,
// vector tiles to GIF, registration files, export of the selected region,
// saving edited map images and the colour substitution of the map images.
// None has a menu or accelerator: they are reached by their command ids.
//
// The folders they use are settings of the application profile, section
// [Production]: PublicationFolder (33154), RegistrationFolder (33152),
// ConversionFolder (32845, 32846) and Converter (the outside image converter
// of the registration files); a command whose folder is not set asks for it.
#pragma once

#include <memory>
#include <string>

#include "view/production/calibration.h"
#include "view/production/compensation_ui.h"
#include "view/production/map_mover.h"

namespace tebin {

class CKestrinView;

class MapProduction {
 public:
  enum : int {
    kCmdRepositionMaps = 32837,
    kCmdCalibrate = 32838,
    kCmdCutMaps = 32841,
    kCmdConvertTiles = 32957,
    kCmdMoveMaps = 32843,
    kCmdSaveAreas = 32839,
    kCmdBmpToTiles = 32845,
    kCmdTilesToBmp = 32846,
    kCmdSimpleDrawing = 32857,
    kCmdFastDrawing = 32858,
    kCmdExport = 32914,
    kCmdSaveEditedImages = 32935,
    kCmdColourSubstitution = 32936,
    kCmdVectorTilesToGif = 32779,
    kCmdTabFiles = 33152,
    kCmdWorldFiles = 33153,
    kCmdPublish = 33154,
  };

  // `view` owns this object and outlives it.
  explicit MapProduction(CKestrinView* view) : view_(view), compensation_(view) {}

  // Binds the commands on the view.
  void BindCommands();

  // The folder of a [Production] setting; asks for it (and keeps it) when
  // unset, under the title of string `title`. Empty when the user cancels.
  std::string Folder(const char* key, uint32_t title);

  bool all_images_saved() const { return all_saved_; }
  // A left click of the view while the calibration waits for a point: asks
  // the point's longitude and latitude. False when the click is not taken.
  bool OnCalibrationClick(MapPoint at);
  TwoPointCalibration& calibration() { return calibration_; }
  // Map moving mode: every key of the view goes to OnMovingKey, which moves
  // the map under the mouse (`mouse`, in map units).
  bool moving_maps() const { return moving_maps_; }
  void OnMovingKey(int virtual_key, MapPoint mouse);
  // Tile conversion mode: a right click converts the tile under the mouse.
  bool converting_tiles() const { return converting_tiles_; }
  void OnConversionClick(MapPoint mouse);
  CCompensaUI& compensation() { return compensation_; }

 private:
  void SaveEditedImages();
  void CutShownMaps();
  void ColourSubstitution();
  void ExportSelection();
  void Done(int count);

  CKestrinView* view_;
  bool all_saved_ = false;
  CCompensaUI compensation_;
  TwoPointCalibration calibration_;
  bool moving_maps_ = false;
  bool converting_tiles_ = false;
  MapMover mover_;
};

}  // namespace tebin
