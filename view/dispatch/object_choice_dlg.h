// CObjectChoiceDlg: dialog 2135 "Scelta elemento", the objects found under
// the mouse in a list with a small picture each; a double click chooses
// one. Enter and Escape end it without a choice. The caller fills the
// items and the anchor (the clicked point, screen coordinates), runs it
// modally and reads `choice`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tebin/ui/dialog.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/control_ids.h"

class QCloseEvent;
class QTreeWidget;

namespace tebin {

class CObjectChoiceDlg : public Dialog {
 public:
  static constexpr int kTemplate = res::kDlgObjectChoice;
  static constexpr int kList = res::kCtlObjectChoiceList;
  static constexpr int kFirstIcon = 2126;  // image index i shows icon 2126 + i
  static constexpr int kImageCount = 5;
  static constexpr int kAnchorOffset = 30;  // pixels right of the anchor

  struct Item {
    std::string text;   // cp1252
    uint8_t image = 0;  // 0..4
  };

  explicit CObjectChoiceDlg(QWidget* parent = nullptr);

  std::vector<Item> items;
  int anchor_x = 0;
  int anchor_y = 0;
  // The chosen item, -1 for none.
  int choice = -1;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QTreeWidget* list() const;
  // Ends the dialog with the selected item as the choice.
  void CloseWithSelection();
};

}  // namespace tebin
