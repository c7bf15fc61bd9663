// The journeys list (template 2016): the names of the saved journeys, to
// open one, delete some or save the current stops under a name. The caller
// sets the members and runs it; on IDOK it reads `selected`, `name` and
// `optimal_sequence`. In delete mode each Conferma removes the selected
// journey from `journeys` after asking, and the dialog stays open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "route/engine/journey_archive.h"
#include "tebin/ui/dialog.h"

class QListWidget;

namespace tebin {

class CJourneyListDlg : public Dialog {
 public:
  enum Mode { kOpen = 0, kDelete = 1, kSave = 2 };

  CJourneyListDlg(std::vector<Journey>* journeys, Mode mode, QWidget* parent = nullptr);

  // Save mode: the name proposed, the optimal-sequence box.
  std::string name;
  int optimal_sequence = 0;
  bool optimal_enabled = false;
  // Open mode: the chosen index.
  int selected = -1;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnOK() override;

 private:
  QListWidget* list() const;
  void FillList();
  void UpdateConfirm();
  void DeleteSelected();
  bool AcceptName();

  std::vector<Journey>* journeys_;
  Mode mode_;
  std::string proposed_;
};

}  // namespace tebin
