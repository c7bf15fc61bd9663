#include "thematic/ui/tabbed_dialog.h"

#include <algorithm>

#include "tebin/ui/controls.h"
#include "tebin/ui/dialog_texts.h"
#include "thematic/ui/tutorial_hook.h"

namespace tebin {

bool TabbedDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  tabs_ = dynamic_cast<TabControl*>(Item(kTabId));
  for (Page& p : pages_) {
    p.page->CreateChild(this);  // loads the page's values
    if (tabs_ != nullptr) tabs_->SetPage(tabs_->InsertItem(tabs_->count(), DialogText(p.caption)), p.page);
  }
  if (tabs_ != nullptr) tabs_->SetOnUserChange([this](int index) { ShowTab(index); });
  ShowTab(current_tab < pages_.size() ? current_tab : 0);
  return true;
}

void TabbedDialog::OnPaint(QPainter&) {
  if (tutorial_ >= 0) ShowThematicTutorialOnce(&painted_, tutorial_);
}

void TabbedDialog::ShowTab(int index) {
  if (index < 0 || static_cast<size_t>(index) >= pages_.size()) return;
  current_tab = static_cast<uint8_t>(index);
  if (tabs_ != nullptr) tabs_->SetCurrent(index);
  for (size_t i = 0; i < pages_.size(); ++i) {
    QWidget* w = pages_[i].page;
    if (static_cast<int>(i) == index) {
      w->show();
      w->raise();
    } else {
      w->hide();
    }
  }
}

void TabbedDialog::OnOK() {
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (!pages_[i].page->UpdateData(true)) {
      ShowTab(static_cast<int>(i));
      return;
    }
  }
  if (tabs_ != nullptr) current_tab = static_cast<uint8_t>(std::max(0, tabs_->current()));
  EndDialog(IDOK);
}

}  // namespace tebin
