// "Opzioni DDE": which element fields the server sends to the client
// program, and the client program it starts.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "catalog/server/element_line.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CDdeOptionsDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgDdeOptions;
  static constexpr int kFieldListId = res::kCtlDdeOptionsFieldList;
  static constexpr int kClientId = res::kCtlClient;
  static constexpr int kAllId = res::kCtlAll;
  static constexpr int kBrowseId = res::kCtlDdeOptionsBrowse;
  static constexpr int kMaxClientChars = 260;

  explicit CDdeOptionsDlg(QWidget* parent = nullptr);

  // Edited in place by OK (1 = send).
  ElementLineFlags flags{};
  std::string client_program;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override { dx.Path(kClientId, client_program, kMaxClientChars); }
  void OnOK() override;
  void OnPaint(QPainter& painter) override;
};

}  // namespace tebin
