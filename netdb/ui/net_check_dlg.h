// The dialog of the network integrity check: the user picks the element
// kinds, runs the check (Escape stops it) and reads the error counts per
// kind on tabs; tab 0 sums them. The network is only read.
#pragma once

#include <array>
#include <functional>

#include "netdb/names/net_check.h"
#include "tebin/ui/dialog.h"

class QListWidget;
class QProgressBar;
class QTreeWidget;

namespace tebin {

class CNetDB;
class TabControl;

class CNetCheckDlg : public Dialog {
 public:
  // `db` (not owned) must outlive the dialog; `progress` polls the Escape
  // key and may be replaced (tests).
  explicit CNetCheckDlg(CNetDB* db, QWidget* parent = nullptr);

  void OnSelectAll();
  void OnInvert();
  // Runs the check on the chosen kinds and shows the closing message.
  void RunCheck();
  // Fills the report with the rows of the selected tab.
  void ShowKindErrors();

  void set_progress(ProgressSink* progress) { progress_ = progress; }
  const NetCheck& check() const { return check_; }
  NetCheck::Result last_result() const { return last_result_; }
  // Selected tab (0 summary).
  int current_tab() const;
  void SelectTab(int tab);

 protected:
  bool OnInitDialog() override;

 private:
  // Forwards to the dialog's progress bar and asks the inner sink whether
  // to stop.
  class BarProgress;

  QListWidget* kinds() const;
  QTreeWidget* report() const;
  QProgressBar* bar() const;
  TabControl* tabs() const;
  void SetRowCount(int row);

  CNetDB* db_;
  NetCheck check_;
  NetCheck::Result last_result_ = NetCheck::Result::kClean;
  ProgressSink* progress_ = nullptr;
  int shown_tab_ = 0;
};

}  // namespace tebin
