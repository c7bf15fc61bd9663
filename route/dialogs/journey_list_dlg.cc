#include "route/dialogs/journey_list_dlg.h"

#include <QListWidget>
#include <QPushButton>

#include "route/dialogs/journey_strings.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/qt_text.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/control_ids.h"

namespace tebin {
namespace {

// A name of the archive (30 characters at most) with room to spare.
constexpr int kShownNameChars = 40;

}  // namespace

CJourneyListDlg::CJourneyListDlg(std::vector<Journey>* journeys, Mode mode, QWidget* parent)
    : Dialog(res::kDlgJourneyList, parent), journeys_(journeys), mode_(mode) {
  BindNotify(res::kCtlJourneyListList, LBN_SELCHANGE, [this] { UpdateConfirm(); });
  BindNotify(res::kCtlJourneyListSaveEdit, EN_CHANGE, [this] { UpdateConfirm(); });
}

QListWidget* CJourneyListDlg::list() const { return ItemAs<QListWidget>(res::kCtlJourneyListList); }

bool CJourneyListDlg::OnInitDialog() {
  proposed_ = name;
  Dialog::OnInitDialog();
  FillList();
  if (QListWidget* box = list()) {
    QObject::connect(box, &QListWidget::currentRowChanged, this, [this] { UpdateConfirm(); });
    // Wide enough for a journey's name and the window's title: the laid-out
    // template alone came out a couple of hundred pixels wide.
    box->setMinimumWidth(box->fontMetrics().averageCharWidth() * kShownNameChars);
  }
  static constexpr uint32_t kTitles[] = {kIdsOpenJourney, kIdsDeleteJourney, kIdsSaveJourney};
  SetWindowText(this, LoadResString(kTitles[mode_]));
  if (mode_ == kSave) {
    EnableItem(res::kCtlOptimal, optimal_enabled);
    FocusItem(res::kCtlJourneyListSaveEdit);
  } else {
    // Open and delete show only the list.
    for (int id : {res::kCtlJourneyListSaveLabel, res::kCtlJourneyListSaveEdit, res::kCtlOptimal, res::kCtlJourneyListSeparator}) ShowItem(id, false);
  }
  UpdateConfirm();
  return false;
}

void CJourneyListDlg::DoDataExchange(DataExchange& dx) {
  if (mode_ != kSave) return;
  // The box takes a name of any length and Conferma refuses one too long
  // with the exchange's message: a box limited to the length dropped the
  // keys and the pasted text past it without a word.
  dx.Text(res::kCtlJourneyListSaveEdit, name, dx.saving() ? static_cast<int>(Journey::kMaxName) : 0);
  dx.Check(res::kCtlOptimal, optimal_sequence);
}

void CJourneyListDlg::FillList() {
  QListWidget* box = list();
  if (box == nullptr) return;
  box->clear();
  for (const Journey& j : *journeys_) box->addItem(ToQString(j.Name()));
}

void CJourneyListDlg::UpdateConfirm() {
  bool on = false;
  if (mode_ == kSave) {
    on = !ItemText(res::kCtlJourneyListSaveEdit).empty();
  } else if (QListWidget* box = list()) {
    on = box->currentRow() >= 0 && !box->selectedItems().isEmpty();
  }
  EnableItem(IDOK, on);
}

void CJourneyListDlg::DeleteSelected() {
  QListWidget* box = list();
  const int row = box ? box->currentRow() : -1;
  if (row < 0 || row >= static_cast<int>(journeys_->size())) return;
  if (ShowMessageBox(LoadResString(kIdsConfirmDelete), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  delete box->takeItem(row);
  journeys_->erase(journeys_->begin() + row);
  box->setCurrentRow(-1);
  box->clearSelection();
  UpdateConfirm();
}

bool CJourneyListDlg::AcceptName() {
  for (size_t i = 0; i < journeys_->size(); ++i) {
    if ((*journeys_)[i].Name() != name) continue;
    if (name != proposed_) {
      ShowMessageBox(LoadResString(kIdsJourneyNameUsed), MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    // Saving under the route's own name replaces that journey.
    journeys_->erase(journeys_->begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  return true;
}

void CJourneyListDlg::OnOK() {
  switch (mode_) {
    case kDelete:
      DeleteSelected();
      return;
    case kOpen:
      selected = list() ? list()->currentRow() : -1;
      if (selected < 0) return;
      EndDialog(IDOK);
      return;
    case kSave:
      if (!UpdateData(true)) return;
      if (name.empty() || !AcceptName()) return;
      EndDialog(IDOK);
      return;
  }
}

}  // namespace tebin
