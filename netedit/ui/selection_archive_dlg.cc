#include "netedit/ui/selection_archive_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/dialog_texts.h"
#include "tebin/ui/qt_text.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {


struct ModeTexts {
  uint32_t title, ok, cancel;
};
// Title, OK and cancel texts of open, delete and save-as.
constexpr ModeTexts kModeTexts[] = {{res::kStrOpenSelection, res::kStrButtonOpen, res::kStrButtonCancel},
                                    {res::kStrDeleteSelection, res::kStrButtonDelete, res::kStrButtonClose},
                                    {res::kStrCreateSelection, res::kStrButtonConfirm, res::kStrButtonCancel}};

}  // namespace

CSelectionArchiveDlg::CSelectionArchiveDlg(SelectionArchive* archive, QWidget* parent)
    : Dialog(res::kDlgSelectionArchive, parent), archive_(archive) {
  BindNotify(res::kCtlSelectionArchiveList, LBN_SELCHANGE, [this] { UpdateOkButton(); });
  BindNotify(res::kCtlSelectionArchiveNameEdit, EN_CHANGE, [this] { UpdateOkButton(); });
}

QListWidget* CSelectionArchiveDlg::list() const { return ItemAs<QListWidget>(res::kCtlSelectionArchiveList); }

bool CSelectionArchiveDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (mode < kOpen || mode > kSaveAs) mode = kOpen;
  initialised_ = false;
  std::vector<std::string> names;
  const bool ok = mode == kSaveAs ? archive_->CreateIfMissing(true) && archive_->ReadNames(&names, true, true)
                                  : archive_->ReadNames(&names, true, true);
  if (!ok) {
    // Cancel once the dialog runs; a test or a caller sees IDCANCEL.
    QTimer::singleShot(0, this, [this] { EndDialog(IDCANCEL); });
    return true;
  }
  initialised_ = true;
  if (QListWidget* l = list()) {
    for (const std::string& n : names) l->addItem(ToQString(n));
    QObject::connect(l, &QListWidget::itemSelectionChanged, l, [this] { UpdateOkButton(); });
    QObject::connect(l, &QListWidget::itemDoubleClicked, l, [this] {
      if (mode != kSaveAs) OnOK();
    });
  }
  const ModeTexts& t = kModeTexts[mode];
  SetWindowText(this, LoadResString(t.title));
  SetItemText(IDOK, LoadResString(t.ok));
  SetItemText(IDCANCEL, LoadResString(t.cancel));
  if (mode == kSaveAs) {
    SetItemText(res::kCtlSelectionArchiveNameEdit, name);
    FocusItem(res::kCtlSelectionArchiveNameEdit);
  } else {
    // Open and delete show no name part: everything below the separator goes.
    ShowItem(res::kCtlSelectionArchiveLabel, false);
    ShowItem(res::kCtlSelectionArchiveNameEdit, false);
    for (QLabel* label : findChildren<QLabel*>()) {
      if (ControlId(label) <= 0 && label->text() == ToQString(DialogText("Salva con nome"))) label->hide();
    }
    adjustSize();
  }
  UpdateOkButton();
  return true;
}

void CSelectionArchiveDlg::UpdateOkButton() {
  bool enable = false;
  if (mode == kSaveAs) {
    enable = !ItemText(res::kCtlSelectionArchiveNameEdit).empty();
  } else if (QListWidget* l = list()) {
    enable = l->currentRow() >= 0 && !l->selectedItems().isEmpty();
  }
  EnableItem(IDOK, enable);
}

void CSelectionArchiveDlg::DoDataExchange(DataExchange& dx) {
  if (mode == kSaveAs) dx.Text(res::kCtlSelectionArchiveNameEdit, name,
      static_cast<int>(CSegmentConditionList::kMaxNameLength));
}

void CSelectionArchiveDlg::OnOK() {
  QListWidget* l = list();
  const int row = l && !l->selectedItems().isEmpty() ? l->currentRow() : -1;
  switch (mode) {
    case kOpen:
      if (row < 0) return;
      chosen = row;
      EndDialog(IDOK);
      return;
    case kDelete:
      if (row < 0) return;
      if (archive_->DeleteSelection(static_cast<uint8_t>(row))) {
        delete l->takeItem(row);
        l->clearSelection();
        l->setCurrentRow(-1);
      }
      UpdateOkButton();
      return;
    default:
      if (!UpdateData(true)) return;
      if (name.empty()) return;
      EndDialog(IDOK);
      return;
  }
}

bool CSelectionArchiveDlg::RunOpen(CSegmentConditionList* list) {
  if (archive_->IsArchiveEmpty()) {
    ShowMessageBox(LoadResString(res::kStrNoStoredSelectionsExist), MB_OK | MB_ICONHAND);
    return false;
  }
  mode = kOpen;
  chosen = -1;
  if (DoModal() != IDOK || chosen < 0) return false;
  return archive_->LoadSelection(static_cast<uint8_t>(chosen), list);
}

void CSelectionArchiveDlg::RunDelete() {
  if (archive_->IsArchiveEmpty()) {
    ShowMessageBox(LoadResString(res::kStrNoStoredSelectionsExist), MB_OK | MB_ICONHAND);
    return;
  }
  mode = kDelete;
  DoModal();
}

bool CSelectionArchiveDlg::RunSaveAs() {
  mode = kSaveAs;
  return DoModal() == IDOK;
}

bool ArchiveSelectionStore::RunOpen(CSegmentConditionList* list) {
  CSelectionArchiveDlg dlg(archive_, parent_);
  return dlg.RunOpen(list);
}

bool ArchiveSelectionStore::RunSaveAs(std::string* name) {
  CSelectionArchiveDlg dlg(archive_, parent_);
  dlg.name = *name;
  if (!dlg.RunSaveAs()) return false;
  *name = dlg.name;
  return true;
}

}  // namespace tebin
