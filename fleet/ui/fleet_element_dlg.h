// The vehicle dialog: name, picture, trail style and update distance of one
// vehicle of the fleet. It edits a copy; the opener takes `values` back only
// when DoModal returns IDOK.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QImage>

#include "fleet/draw/fleet_draw.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

// The editable fields of a vehicle.
struct FleetVehicleValues {
  std::string name;
  std::string picture;  // file name in the map set's image folder
  uint32_t trail_colour = 0;
  int16_t trail_width = 0;
  int32_t update_distance = 0;  // metres
};

class CFleetElementDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgFleetElement;
  enum : int {
    kName = 1003,
    kPicture = 1004,
    kSelect = 1005,
    kPictureSample = 1006,
    kOk = 1007,
    kColour = 1014,
    kTrailSample = 1015,
    kDistance = 1019,
  };

  // `image_folder` is the main image folder of the view's document (empty:
  // none).
  explicit CFleetElementDlg(FleetVehicleValues values, std::string image_folder = {},
                            QWidget* parent = nullptr);

  FleetVehicleValues values;

  // "&Seleziona" with a chosen path: keeps its file name part, or nothing
  // when that is longer than the field holds.
  void TakePicturePath(const std::string& path);

  // Loads the picture shown in the sample frame (none: no picture sample).
  void set_picture_loader(VehiclePictureLoader loader) { loader_ = std::move(loader); }
  // The picture sample as the next paint shows it: a bitmap at the frame's
  // top-left corner, a vector drawing centred; empty without a picture.
  QImage RenderPictureSample();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnPaint(QPainter& painter) override;

 private:
  void OnSelect();
  void OnColour();

  std::string image_folder_;
  VehiclePictureLoader loader_;
  std::string loaded_name_;
  std::unique_ptr<VehiclePicture> picture_;
};

}  // namespace tebin
