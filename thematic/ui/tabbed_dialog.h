// A dialog whose tab control (3805) carries child pages built from their own
// templates. Confirming validates every page before the dialog ends; a page
// that refuses is brought to the front and the dialog stays open.
#pragma once

#include <string>
#include <vector>

#include "tebin/res/control_ids.h"
#include "tebin/ui/dialog.h"

namespace tebin {

class TabControl;

class TabbedDialog : public Dialog {
 public:
  static constexpr int kTabId = res::kCtlPageTabs;
  explicit TabbedDialog(int template_id) : Dialog(template_id) {}

  // Index of the shown tab (taken back on confirmation).
  uint8_t current_tab = 0;
  // Shows page `index` as the user would by clicking its tab.
  void ShowTab(int index);
  Dialog* page(int index) const { return pages_[static_cast<size_t>(index)].page; }

 protected:
  // Pages are added by the subclass before the dialog is built; a caption
  // is written as the Italian templates write it and shown in the
  // interface's language.
  void AddPage(Dialog* page, std::string caption) { pages_.push_back({page, std::move(caption)}); }
  // Tutorial hint of the first paint.
  void SetTutorial(int n) { tutorial_ = n; }
  void OnPaint(QPainter& painter) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  struct Page {
    Dialog* page;
    std::string caption;
  };
  std::vector<Page> pages_;
  TabControl* tabs_ = nullptr;
  int tutorial_ = -1;
  bool painted_ = false;
};

}  // namespace tebin
