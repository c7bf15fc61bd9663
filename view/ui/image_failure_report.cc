#include "view/ui/image_failure_report.h"

#include <set>
#include <utility>

#include "rastermap/map/tebin_map.h"
#include "rastermap/ui/missing_image_dlg.h"
#include "tebin/core/hooks.h"
#include "tebin/ui/drawing_pass.h"
#include "view/ui/kestrin_view.h"

namespace tebin {

namespace {

// The images the user was told about, by set and map, for the whole
// program: another view of the same set does not ask again.
std::set<std::pair<std::string, int>>& Told() {
  static std::set<std::pair<std::string, int>> told;
  return told;
}
// A dialog is up: a pass that runs meanwhile asks nothing more.
bool g_asking = false;

}  // namespace

void ImageFailureReport::Note(const CTebinMap& map) {
  Failure failure{map.project_path(), map.failed_map(), map.last_error(), map.error_text()};
  if (failure.map < 0 || g_asking || !Told().insert({failure.set, failure.map}).second) return;
  RunAfterDrawing(&view_, [this, failure] { Tell(failure); });
}

void ImageFailureReport::Tell(const Failure& failure) {
  if (failure.code == kMapImageMissing) AskForFolder(failure);
  else ShowMessageBox(failure.text);
}

void ImageFailureReport::AskForFolder(const Failure& failure) {
  MapViewHost* host = view_.host();
  if (!host || !view_.map_set_open()) return;
  CMissingImageDlg dialog(&view_);
  dialog.folder = host->image_disk_folder();
  g_asking = true;
  const int answer = dialog.DoModal();
  g_asking = false;
  switch (answer) {
    case CMissingImageDlg::kRetryAnswer:
      host->SetImageDiskFolder(dialog.folder);
      Told().erase({failure.set, failure.map});
      view_.InvalidateMapBitmap();
      view_.Invalidate();
      break;
    case CMissingImageDlg::kNoImagesAnswer:
      view_.paint().SetMapsShown(false);
      break;
    default:  // ignored, or closed: not asked again for this image
      break;
  }
}

}  // namespace tebin
