/*
 * Edits one vehicle's values in a dialog and paints samples of its picture and trail. The text
 * fields exchange with `values` through DoDataExchange, while the file and line dialogs write into
 * it directly and then request a repaint, which draws the samples from the new values. The caller
 * reads `values` back after the dialog closes with OK.
 */
#include "fleet/ui/fleet_element_dlg.h"

#include <QPainter>
#include <QPen>

#include "fleet/engine/fleet_file.h"
#include "fleet/engine/fleet_vehicle.h"
#include "tebin/gdi/device_context.h"
#include "foundation/listwnd/style_dialogs.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_fleet.h"
#include "tebin/ui/common_dialogs.h"
#include "foundation/util/path_utils.h"

namespace tebin {

CFleetElementDlg::CFleetElementDlg(FleetVehicleValues v, std::string image_folder, QWidget* parent)
    : Dialog(kTemplateId, parent), values(std::move(v)), image_folder_(std::move(image_folder)) {
  BindCommand(kSelect, [this] { OnSelect(); });
  BindCommand(kColour, [this] { OnColour(); });
  BindCommand(kOk, [this] { OnOK(); });
}

bool CFleetElementDlg::OnInitDialog() {
  // Values that do not fit their fields are cut rather than refused later.
  if (values.name.size() > kVehicleNameChars) values.name.resize(kVehicleNameChars);
  // An overlong picture name is dropped, not shortened: a cut file name would point to a different
  // file or none.
  if (values.picture.size() > kVehiclePictureChars) values.picture.clear();
  return Dialog::OnInitDialog();
}

void CFleetElementDlg::DoDataExchange(DataExchange& dx) {
  dx.Text(kName, values.name, static_cast<int>(kVehicleNameChars));
  dx.Text(kPicture, values.picture, static_cast<int>(kVehiclePictureChars));
  dx.Int(kDistance, values.update_distance);
}

// Only the file name is kept, so "maps/van.vec" is stored as "van.vec". A name too long for the
// field leaves the vehicle without a picture.
void CFleetElementDlg::TakePicturePath(const std::string& path) {
  std::string name = FileNamePart(path);
  if (name.size() > kVehiclePictureChars) name.clear();
  values.picture = name;
  SetItemText(kPicture, name);
  update();
}

void CFleetElementDlg::OnSelect() {
  FileDialogRequest request;
  request.open = true;
  request.default_ext = "vec";
  request.filter = LoadResString(res::kStrVehiclePictureFilter, "Immagini (bmp vec)|*.bmp; *.vec||");
  request.path = image_folder_ + "*.vec;*.bmp";
  request.parent = this;
  if (RunFileDialog(request) == IDOK) TakePicturePath(request.path);
}

void CFleetElementDlg::OnColour() {
  CLineStyleDlg dlg(this);
  dlg.color = values.trail_colour;
  dlg.width = values.trail_width;
  // Cancel keeps both the old colour and the old width.
  if (dlg.DoModal() != IDOK) return;
  values.trail_colour = dlg.color;
  // The width is a 16-bit field; the line dialog keeps it far inside that.
  values.trail_width = static_cast<int16_t>(std::clamp(dlg.width, -1, 32767));
  update();
}

// Returns a null image when there is no frame, loader, picture name or loaded picture; OnPaint
// then draws no picture sample. The loaded picture is kept between paints, but a failed load is
// tried again on each one.
QImage CFleetElementDlg::RenderPictureSample() {
  QWidget* frame = Item(kPictureSample);
  if (!frame || !loader_ || values.picture.empty()) return {};
  // A changed name loads its picture afresh.
  if (!picture_ || loaded_name_ != values.picture) {
    picture_ = loader_(values.picture);
    loaded_name_ = values.picture;
  }
  if (!picture_) return {};
  // At least 1 by 1, because a QImage without area is null and cannot be painted on.
  QImage image(std::max(1, frame->width()), std::max(1, frame->height()), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  gdi::DeviceContext dc(&image);
  int x = image.width() / 2, y = image.height() / 2;
  // A bitmap is placed by its own half size, so one of 32 by 20 is drawn at 16, 10 whatever the
  // frame's size; other kinds use the frame's centre.
  if (dynamic_cast<const BitmapVehiclePicture*>(picture_.get())) {
    x = picture_->width() / 2;
    y = picture_->height() / 2;
  }
  picture_->Draw(&dc, x, y, 0.0);
  return image;
}

void CFleetElementDlg::OnPaint(QPainter& painter) {
  if (QWidget* picture_frame = Item(kPictureSample)) {
    const QImage sample = RenderPictureSample();
    if (!sample.isNull()) painter.drawImage(picture_frame->mapTo(this, QPoint(0, 0)), sample);
  }
  QWidget* frame = Item(kTrailSample);
  // Widths 0 and -1 draw no line; any other width below 1 is drawn as 1.
  if (!frame || values.trail_width == 0 || values.trail_width == -1) return;
  const QRect r(frame->mapTo(this, QPoint(0, 0)), frame->size());
  const uint32_t c = values.trail_colour;
  // Red is in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255.
  QPen pen(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  pen.setWidth(std::max<int>(1, values.trail_width));
  painter.setPen(pen);
  const int y = r.top() + r.height() / 2;
  // The line covers the middle half of the frame: 80 wide, it runs from 20 to 60.
  painter.drawLine(r.left() + r.width() / 4, y, r.left() + r.width() * 3 / 4, y);
}

}  // namespace tebin
