// The dialog of the network integrity check.
#include "netdb/ui/net_check_dlg.h"

#include <QHeaderView>
#include <QListWidget>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>

#include "netdb/db/read_check.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/controls.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/dialog_texts.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {

// Lets the user choose kinds of check, runs them over the network and shows the error counts on
// tabs. Tab 0 is the summary, and row i of the kind list stands for tab i + 1. RunCheck passes the
// choices to check_, whose observer calls come back during the run to switch tabs and refresh
// single counts. The counts live in check_.lists() and the report is rebuilt from them at each tab
// change; shown_tab_ records which list it shows.
constexpr int kCountColumnWidth = 55;

// The check names its lists and errors as the Italian program does; the
// window shows them in the interface's language ("Errore 31" too).
std::string Shown(const std::string& text) {
  // The text is split at its last blank: "Errore 31" gives "Errore", which is translated, and "
  // 31", which is added back unchanged. Other texts are looked up whole.
  const size_t blank = text.rfind(' ');
  if (blank != std::string::npos && text.compare(0, blank, "Errore") == 0)
    return DialogText("Errore") + text.substr(blank);
  return DialogText(text);
}

}  // namespace

// Shows the check's progress on the bar and passes the question of cancelling to another sink. It
// owns neither pointer, and both may be null: without a bar nothing is drawn, without a sink the
// run is never cancelled.
class CNetCheckDlg::BarProgress : public ProgressSink {
 public:
  BarProgress(QProgressBar* bar, ProgressSink* cancel) : bar_(bar), cancel_(cancel) {}
  void Begin(int32_t, const std::string&) override {
    if (bar_ == nullptr) return;
    bar_->show();
    bar_->setValue(0);
  }
  void Step(int32_t position) override {
    // Positions are taken as percentages to fit the bar's range of 0 to 100, so -5 shows as 0 and
    // 130 as 100.
    if (bar_ != nullptr) bar_->setValue(position < 0 ? 0 : (position > 100 ? 100 : position));
  }
  // The bar stays visible here; RunCheck hides it once the whole run is over.
  void End() override {}
  bool Cancelled() override { return cancel_ != nullptr && cancel_->Cancelled(); }

 private:
  QProgressBar* bar_;
  ProgressSink* cancel_;
};

// The network is kept by pointer only and must outlive its use by the dialog. It may be null, in
// which case RunCheck does nothing.
CNetCheckDlg::CNetCheckDlg(CNetDB* db, QWidget* parent) : Dialog(res::kDlgNetCheck, parent), db_(db) {
  BindCommand(res::kCtlSelectAll, [this] { OnSelectAll(); });
  BindCommand(res::kCtlInvert, [this] { OnInvert(); });
  BindCommand(res::kCtlNetCheckCheck, [this] { RunCheck(); });
}

QListWidget* CNetCheckDlg::kinds() const { return ItemAs<QListWidget>(res::kCtlKindList); }
QTreeWidget* CNetCheckDlg::report() const { return ItemAs<QTreeWidget>(res::kCtlReport); }
QProgressBar* CNetCheckDlg::bar() const { return ItemAs<QProgressBar>(res::kCtlProgressBar); }
// Yields null when the control is absent or of another class; like the three lookups above, its
// result is tested before use.
TabControl* CNetCheckDlg::tabs() const { return dynamic_cast<TabControl*>(Item(res::kCtlNetCheckTabs)); }

bool CNetCheckDlg::OnInitDialog() {
  const bool result = Dialog::OnInitDialog();
  const auto& lists = check_.lists();
  if (TabControl* t = tabs()) {
    for (int tab = 0; tab < kCheckTabs; ++tab) {
      t->InsertItem(tab, tab == 0 ? LoadResString(res::kStrSummary) : Shown(lists[tab].title));
    }
    t->SetOnUserChange([this](int) { ShowKindErrors(); });
  }
  if (QListWidget* list = kinds()) {
    // Starts at 1 because the summary is no check of its own. RunCheck relies on this order when
    // it reads row i as check i, so rows must not be sorted or left out.
    for (int tab = 1; tab < kCheckTabs; ++tab) {
      auto* item = new QListWidgetItem(ToQString(Shown(lists[tab].title)), list);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Checked);
    }
  }
  if (QTreeWidget* r = report()) {
    r->setColumnCount(2);
    r->setHeaderLabels({ToQString(LoadResString(res::kStrErrorKind)), ToQString(LoadResString(res::kStrCount))});
    r->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // The kind of error takes the room the count leaves: the list's width is
    // known only once the dialog is laid out.
    r->header()->setStretchLastSection(false);
    r->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    r->setColumnWidth(1, kCountColumnWidth);
  }
  if (QProgressBar* b = bar()) {
    b->setRange(0, 100);
    b->hide();
  }
  // Comes last, since it fills the report and needs the tabs and columns set up above.
  SelectTab(0);
  return result;
}

int CNetCheckDlg::current_tab() const {
  TabControl* t = tabs();
  return t ? t->current() : shown_tab_;
}

void CNetCheckDlg::SelectTab(int tab) {
  if (tab < 0 || tab >= kCheckTabs) return;
  // The control is switched before ShowKindErrors, which asks it for the current tab; without a
  // control shown_tab_ serves instead, so both are set first.
  if (TabControl* t = tabs()) t->SetCurrent(tab);
  shown_tab_ = tab;
  ShowKindErrors();
}

void CNetCheckDlg::ShowKindErrors() {
  QTreeWidget* r = report();
  int tab = current_tab();
  // A control with no valid selection falls back to the summary. shown_tab_ is stored even without
  // a report, so the index into the lists stays in range.
  if (tab < 0 || tab >= kCheckTabs) tab = 0;
  shown_tab_ = tab;
  if (r == nullptr) return;
  r->clear();
  for (const CheckErrorKind& kind : check_.lists()[tab].kinds) {
    auto* row = new QTreeWidgetItem(r);
    row->setText(0, ToQString(Shown(kind.text)));
    row->setText(1, QString::number(kind.count));
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  }
}

void CNetCheckDlg::SetRowCount(int row) {
  QTreeWidget* r = report();
  const auto& kinds = check_.lists()[shown_tab_].kinds;
  // Rows are checked against the check's list, not the report, because the list may already have
  // grown during the run.
  if (r == nullptr || row < 0 || static_cast<size_t>(row) >= kinds.size()) return;
  // A row added for an unlisted code appears at the end.
  while (r->topLevelItemCount() <= row) {
    auto* added = new QTreeWidgetItem(r);
    // The new row is already counted, hence the - 1: with five rows shown and row 6 asked for, the
    // loop adds kinds[5] and then kinds[6].
    added->setText(0, ToQString(Shown(kinds[r->topLevelItemCount() - 1].text)));
  }
  r->topLevelItem(row)->setText(1, QString::number(kinds[row].count));
  r->viewport()->update();
}

void CNetCheckDlg::OnSelectAll() {
  if (QListWidget* list = kinds()) {
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Checked);
  }
}

void CNetCheckDlg::OnInvert() {
  if (QListWidget* list = kinds()) {
    for (int i = 0; i < list->count(); ++i) {
      QListWidgetItem* item = list->item(i);
      item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
  }
}

void CNetCheckDlg::RunCheck() {
  // Starts with every check off, so without the kind list nothing is chosen.
  std::array<bool, kCheckKinds> chosen{};
  if (QListWidget* list = kinds()) {
    for (int i = 0; i < kCheckKinds && i < list->count(); ++i) chosen[i] = list->item(i)->checkState() == Qt::Checked;
  }
  if (db_ == nullptr) return;
  BusyScope busy({});
  // Stands in when no progress sink was given. It is declared before progress, which points to it,
  // and so outlives it.
  ProgressSink escape;
  BarProgress progress(bar(), progress_ ? progress_ : &escape);
  NetCheck::Observer observer;
  observer.tab_started = [this](int tab) { SelectTab(tab); };
  observer.count_changed = [this](int tab, int row) {
    // Changes on other tabs are skipped here without being lost: ShowKindErrors reads them from
    // the lists when that tab is opened.
    if (tab == shown_tab_) SetRowCount(row);
  };
  last_result_ = check_.Run(*db_, chosen, observer, progress);
  if (QProgressBar* b = bar()) b->hide();
  // A read error has its own message with the details the check kept; the other results map to a
  // fixed text.
  if (last_result_ == NetCheck::Result::kReadError) {
    ShowNetworkReadError(check_.read_error());
  } else {
    ShowMessageBox(LoadResString(NetCheck::ResultMessage(last_result_)), MB_OK);
  }
  // Returns to the summary and rebuilds it from the finished counts.
  SelectTab(0);
}

}  // namespace tebin
