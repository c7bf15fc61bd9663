/*
 * Shows a set of caller-owned pages as tabs in one dialog with OK and Cancel. Pages are collected
 * first, and the tabs are built when the dialog initialises. After that active_ holds the accepted
 * page, while the tab widget may briefly show another one until the page being left agrees. The
 * switching_ flag marks tab changes made by the code itself, which must not trigger that check.
 */
#include "tebin/ui/property_sheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "tebin/ui/qt_text.h"
#include "tebin/ui/resources.h"

namespace tebin {

PropertySheet::PropertySheet(std::string_view caption, QWidget* parent) : Dialog(0, parent) {
  setWindowTitle(ToQString(CurrentResources().DialogText(caption)));
}

// The sheet keeps only the pointer, and its destructor still uses it, so the page must live longer
// than the sheet. captions_ runs parallel to pages_ by index.
void PropertySheet::AddPage(PropertyPage* page, std::string_view caption) {
  page->sheet_ = this;
  pages_.push_back(page);
  captions_.emplace_back(caption);
}

// Each page's bring-to-front callback captures this sheet, so it has to be cleared before the
// sheet goes.
PropertySheet::~PropertySheet() {
  ReleasePages();
  // The pages outlive the sheet.
  for (PropertyPage* page : pages_) page->SetBringToFront(nullptr);
}

// Taking a page out can make the tab widget emit currentChanged, hence the flag around the loop.
// The ancestor test is needed because the tab widget keeps pages in an inner container, not as
// direct children.
void PropertySheet::ReleasePages() {
  // Pages belong to the caller; take them back from the tab widget before it goes.
  switching_ = true;
  for (PropertyPage* page : pages_)
    if (tabs_ && page->parentWidget() && tabs_->isAncestorOf(page)) page->setParent(nullptr);
  switching_ = false;
}

void PropertySheet::BuildPages() {
  // Has to come before tabs_ is deleted, since a widget deletes its children and the pages would
  // go with it.
  ReleasePages();
  delete layout();
  delete tabs_;
  auto* outer = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  outer->addWidget(tabs_);
  for (size_t i = 0; i < pages_.size(); ++i) {
    PropertyPage* page = pages_[i];
    page->shown_ = false;
    page->CreateChild(tabs_);
    page->SetBringToFront([this, i] { ShowPageAsItIs(static_cast<int>(i)); });
    std::string caption = captions_[i];
    // An empty caption falls back to the one in the page's own template.
    if (caption.empty() && page->dialog_template()) caption = page->dialog_template()->caption;
    tabs_->addTab(page, ToQString(CurrentResources().DialogText(caption)));
  }
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* cancel = new QPushButton(ToQString(CurrentResources().DialogText("Annulla")), this);
  SetControlId(ok, IDOK);
  SetControlId(cancel, IDCANCEL);
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  ConnectNotifications(ok, this);
  ConnectNotifications(cancel, this);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  outer->addLayout(buttons);
  // Connected after the tabs are added, so the change signal from the first addTab is not taken
  // for a user's switch.
  QObject::connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    if (switching_ || index < 0 || index >= page_count() || index == active_) return;
    // The page being left must accept its values before another shows.
    if (active_ >= 0 && active_ < page_count() && !pages_[static_cast<size_t>(active_)]->OnKillActive()) {
      // The tab widget has already moved when the signal arrives, so a refusal means moving it
      // back: going from page 0 to 2 with page 0 refusing returns the tab to 0, and active_ never
      // changes.
      switching_ = true;
      tabs_->setCurrentIndex(active_);
      switching_ = false;
      return;
    }
    active_ = index;
    pages_[static_cast<size_t>(index)]->shown_ = true;
    pages_[static_cast<size_t>(index)]->OnSetActive();
  });
}

bool PropertySheet::OnInitDialog() {
  BuildPages();
  // SetActivePage may have chosen a start page before the dialog opened; an index outside the
  // pages becomes 0.
  if (active_ < 0 || active_ >= page_count()) active_ = 0;
  if (page_count() > 0) {
    // Selected silently and then activated by hand, because setCurrentIndex emits nothing when
    // that tab is already current. This way OnSetActive runs exactly once.
    switching_ = true;
    tabs_->setCurrentIndex(active_);
    switching_ = false;
    pages_[static_cast<size_t>(active_)]->shown_ = true;
    pages_[static_cast<size_t>(active_)]->OnSetActive();
  }
  adjustSize();
  return true;
}

// Before the tabs exist this only stores the index. Afterwards the change goes through the
// currentChanged handler, where the page being left can refuse, so the result is read back from
// active_.
bool PropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= page_count()) return false;
  if (!tabs_) {
    active_ = index;
    return true;
  }
  tabs_->setCurrentIndex(index);
  return active_ == index;
}

void PropertySheet::ShowPageAsItIs(int index) {
  if (!tabs_ || index == active_) return;
  // No check of the page left and no reload of the page shown: a check of
  // the one shown is refusing what it holds.
  switching_ = true;
  tabs_->setCurrentIndex(index);
  switching_ = false;
  // The handler ignored the change because of switching_, so its bookkeeping is done here.
  active_ = index;
  pages_[static_cast<size_t>(index)]->shown_ = true;
}

void PropertySheet::OnOK() {
  // Only the active page is checked now; a refusal keeps the sheet open, and no page has received
  // OnOK yet.
  if (page_count() > 0 && !pages_[static_cast<size_t>(active_)]->OnKillActive()) return;
  // Pages never shown in this run are skipped, on OK and on Cancel alike.
  for (PropertyPage* page : pages_)
    if (page->shown_) page->OnOK();
  EndDialog(IDOK);
}

void PropertySheet::OnCancel() {
  for (PropertyPage* page : pages_)
    if (page->shown_) page->OnCancel();
  EndDialog(IDCANCEL);
}

}  // namespace tebin
