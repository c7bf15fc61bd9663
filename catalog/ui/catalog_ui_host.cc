/*
 * Lets the user pick a picture and brings it into the image folder, so that callers can keep a
 * bare file name. The host must not be null, and *file_name is written only at the very end, so a
 * cancelled or failed choice leaves it alone.
 */
#include "catalog/ui/catalog_ui_host.h"

#include "tebin/core/hooks.h"
#include "tebin/core/paths.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/qt_text.h"
#include "foundation/util/file_utils.h"

namespace tebin {

namespace {
std::string BareName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

bool ChoosePictureFile(CatalogUiHost* host, std::string* file_name) {
  FileDialogRequest request;
  request.open = true;
  request.filter = "Immagini (bmp gif tif wmf)|*.bmp; *.gif; *.tif; *.wmf||";
  request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
  if (RunFileDialog(request) != IDOK || request.path.empty()) return false;
  std::string name = BareName(request.path);
  if (name.empty()) return false;
  std::string target = host->ImageFolder() + name;
  // Compared as plain text: a file picked under exactly the folder's spelling needs no copy and
  // raises no question.
  if (target != request.path) {
    if (ShowMessageBox("Copiare questo file nella directory delle immagini?", MB_YESNO | MB_ICONQUESTION) != IDYES)
      return false;
    if (CopyFileIfDifferent(request.path, target) != 0) {
      ShowMessageBox("Errore di scrittura su disco!", MB_OK | MB_ICONSTOP);
      return false;
    }
  }
  *file_name = name;
  return true;
}

}  // namespace tebin
