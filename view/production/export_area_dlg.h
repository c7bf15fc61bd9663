// CExportAreaDlg (dialog 267 "Export"): the area file of the new map set,
// whether the road network goes too and whether the images are copied.
#pragma once

#include <string>

#include "tebin/ui/dialog.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/control_ids.h"

namespace tebin {

class CExportAreaDlg : public Dialog {
 public:
  enum : int { kAreaFile = res::kCtlExportAreaAREFileNameEdit, kNetwork = res::kCtlExportAreaNetwork, kCopy = res::kCtlCopy };
  CExportAreaDlg() : Dialog(res::kDlgExportArea) {}

  std::string area_file;
  int network = 0;
  int copy = 0;

 protected:
  void DoDataExchange(DataExchange& dx) override {
    dx.Path(kAreaFile, area_file, 260);
    dx.Check(kNetwork, network);
    dx.Check(kCopy, copy);
  }
};

}  // namespace tebin
