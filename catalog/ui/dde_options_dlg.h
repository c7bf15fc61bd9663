// "Opzioni DDE": which element fields the server sends to the client
// program, and the client program it starts.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "server/element_line.h"
#include "tebin/ui/dialog.h"

namespace tebin {

class CDdeOptionsDlg : public Dialog {
 public:
  static constexpr int kTemplateId = 2069;
  static constexpr int kFieldListId = 3757;
  static constexpr int kClientId = 3760;
  static constexpr int kAllId = 3002;
  static constexpr int kBrowseId = 3478;
  static constexpr int kMaxClientChars = 260;

  explicit CDdeOptionsDlg(QWidget* parent = nullptr);

  // Edited in place by OK (1 = send).
  ElementLineFlags flags{};
  std::string client_program;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override { dx.Text(kClientId, client_program, kMaxClientChars); }
  void OnOK() override;
  void OnPaint(QPainter& painter) override;
};

}  // namespace tebin
