// The archive dialog of the stored segment selections (template 2046): pick
// a selection to open or to delete, or type the name to store one under.
// The file work is SelectionArchive's; this class adds the list of names,
// the modes and the Run* entry points the commands and the selection dialog
// call.
#pragma once

#include <cstdint>
#include <string>

#include "netedit/engine/selection_archive.h"
#include "tebin/ui/dialog.h"
#include "netedit/ui/segment_select_dlg.h"

class QListWidget;

namespace tebin {

class CSelectionArchiveDlg : public Dialog {
 public:
  enum Mode : int { kOpen = 0, kDelete = 1, kSaveAs = 2 };

  // `archive` must outlive the dialog.
  explicit CSelectionArchiveDlg(SelectionArchive* archive, QWidget* parent = nullptr);

  int mode = kOpen;
  int chosen = -1;   // the index picked in open mode
  std::string name;  // save-as mode: initial name in, typed name out (<= 30 characters)

  // Open mode; when confirmed, loads the chosen entry into `list`. "Non
  // esistono selezioni già archiviate!" and false when the archive is empty.
  bool RunOpen(CSegmentConditionList* list);
  void RunDelete();
  // Save-as mode (set `name` first); true when confirmed, `name` then typed.
  bool RunSaveAs();

  // False when the archive could not be read (the dialog then ends at once
  // with IDCANCEL).
  bool initialised() const { return initialised_; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnOK() override;

 private:
  QListWidget* list() const;
  void UpdateOkButton();

  SelectionArchive* archive_;
  bool initialised_ = false;
};

// The selection dialog's open and save buttons over the archive of one
// network: the archive dialog asks, SelectionArchive does the file work.
class ArchiveSelectionStore : public SelectionStore {
 public:
  // `archive` must outlive this object; `parent` owns the dialogs' windows.
  explicit ArchiveSelectionStore(SelectionArchive* archive, QWidget* parent = nullptr)
      : archive_(archive), parent_(parent) {}
  bool RunOpen(CSegmentConditionList* list) override;
  bool RunSaveAs(std::string* name) override;
  bool SaveSelection(CSegmentConditionList* list) override { return archive_->SaveSelection(list); }
  bool ReplaceSelection(CSegmentConditionList* list) override { return archive_->ReplaceSelection(list); }

 private:
  SelectionArchive* archive_;
  QWidget* parent_;
};

}  // namespace tebin
