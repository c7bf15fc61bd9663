/*
 * The buttons end the dialog with their own answers, except Select, which only rewrites the path
 * field; Retry's UpdateData call runs the exchange that carries that field into `folder`.
 */
#include "rastermap/ui/missing_image_dlg.h"

#include "tebin/core/paths.h"
#include "tebin/ui/common_dialogs.h"

namespace tebin {

namespace {
constexpr int kMaxPath = 259;
}

CMissingImageDlg::CMissingImageDlg(QWidget* parent) : Dialog(kTemplate, parent) {
  BindCommand(kSelect, [this] { Select(); });
  BindCommand(kRetry, [this] { Retry(); });
  BindCommand(kNoImages, [this] { EndDialog(kNoImagesAnswer); });
  BindCommand(kIgnore, [this] { EndDialog(kIgnoreAnswer); });
}

void CMissingImageDlg::DoDataExchange(DataExchange& dx) { dx.Text(kPath, folder, kMaxPath); }

void CMissingImageDlg::Select() {
  FileDialogRequest request;
  request.title = "Seleziona una file qualsiasi all'interno del percorso";
  request.default_ext = "teb";
  request.filter = "Cartine (*.*)|*.*||";
  request.path = ItemText(kPath);
  request.parent = this;
  if (RunFileDialog(request) != IDOK) return;
  std::string chosen = FolderOf(request.path);
  // The size test spares the root: "/maps/" becomes "/maps", but "/" stays whole instead of
  // becoming empty.
  if (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();  // folders are kept without it
  SetItemText(kPath, chosen);
}

void CMissingImageDlg::Retry() {
  // When the exchange fails, the dialog stays open and no answer is given.
  if (UpdateData(true)) EndDialog(kRetryAnswer);
}

}  // namespace tebin
