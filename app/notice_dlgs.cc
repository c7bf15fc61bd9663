#include "app/notice_dlgs.h"

#include <QPainter>

#include "rastermap/metafile/wmf.h"
#include "foundation/util/file_texts.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/core/string_table.h"
#include "foundation/util/path_utils.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {

constexpr int kPages = 3;

}  // namespace

bool CAuthorsDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  const std::string path = ResolvePath(JoinPath(GetProgramFolder(), "Autori.wmf"));
  if (Env::Default()->FileExists(path)) {
    gdi::Palette palette;
    const gdi::Bitmap bitmap = CWmf().RenderToBitmap(path, &palette, 800, 800);
    if (!bitmap.IsNull()) picture_ = bitmap.image()->copy();
  }
  return true;
}

void CAuthorsDlg::OnPaint(QPainter& painter) {
  if (picture_.isNull()) return;
  // The 800 x 800 picture mapped onto the whole client area.
  painter.drawImage(rect(), picture_);
}

CPromotionDetailsDlg::CPromotionDetailsDlg(QWidget* parent) : Dialog(res::kDlgPromotionDetails, parent) {
  BindCommand(res::kCtlPromotionDetailsNextPage, [this] { ShowPage(page_ % kPages + 1); });
}

bool CPromotionDetailsDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  ShowPage(1);
  return true;
}

void CPromotionDetailsDlg::ShowPage(int page) {
  page_ = page;
  SetItemText(res::kCtlPromotionDetailsLabel, LoadResString(res::kStrFirstPage + static_cast<uint32_t>(page - 1)));
}

CPromotionDlg::CPromotionDlg(QWidget* parent) : Dialog(res::kDlgPromotion, parent) {
  BindCommand(res::kCtlPromotionDetailsTebinQuadrella, [this] {
    CPromotionDetailsDlg details(this);
    details.DoModal();
  });
  BindCommand(res::kCtlFirstPage, [this] {
    display_ = display_ ? 0 : 1;
    if (!WriteProfileString(ApplicationProfilePath(), "QUADRELLA", "DisplayMsg", std::to_string(display_)))
      ShowMessageBox(SettingsNotSavedText(ApplicationProfilePath()), MB_OK | MB_ICONEXCLAMATION);
  });
}

bool CPromotionDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  SetItemText(res::kCtlPromotionText, LoadResString(res::kStrInvitation));
  return true;
}

}  // namespace tebin
