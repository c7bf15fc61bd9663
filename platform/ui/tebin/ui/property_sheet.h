// Property sheets: a dialog of tabbed pages, each page a child dialog built
// from its own template.
//
//   class DeparturePage : public PropertyPage {
//    public:
//     DeparturePage() : PropertyPage(2056) {}
//     void DoDataExchange(DataExchange& dx) override { dx.Int(3074, hour, 0, 23); }
//     bool OnKillActive() override { if (!PropertyPage::OnKillActive()) return false; ...checks...; }
//   };
//   PropertySheet sheet("Parametri del percorso");
//   sheet.AddPage(&departure);  sheet.AddPage(&start);
//   if (sheet.DoModal() == IDOK) ...
//
// Leaving a page (another tab, OK) calls its OnKillActive (data exchange by
// default); a page that refuses keeps the focus. OK then calls OnOK on every
// page that was shown; Cancel calls OnCancel. A page that refuses a value
// while another is in front (a sheet checking every page on OK) comes to
// the front before its message. The tab caption is the page
// template's caption unless AddPage gives one. Pages stay owned by the caller.
#pragma once

#include <string>
#include <vector>

#include "tebin/ui/dialog.h"

class QTabWidget;

namespace tebin {

class PropertySheet;

class PropertyPage : public Dialog {
 public:
  explicit PropertyPage(int template_id) : Dialog(template_id) {}

  PropertySheet* sheet() const { return sheet_; }
  void SetModified(bool modified = true) { modified_ = modified; }
  bool modified() const { return modified_; }

  virtual bool OnSetActive() { return true; }
  // Validates the page; the default runs the data exchange.
  virtual bool OnKillActive() { return UpdateData(true); }
  virtual void OnOK() override {}
  virtual void OnCancel() override {}

 private:
  friend class PropertySheet;
  PropertySheet* sheet_ = nullptr;
  bool modified_ = false;
  bool shown_ = false;
};

class PropertySheet : public Dialog {
 public:
  explicit PropertySheet(std::string_view cp1252_caption, QWidget* parent = nullptr);
  ~PropertySheet() override;

  void AddPage(PropertyPage* page, std::string_view cp1252_caption = {});
  int page_count() const { return static_cast<int>(pages_.size()); }
  PropertyPage* page(int index) const { return pages_[static_cast<size_t>(index)]; }
  int active_index() const { return active_; }
  // Before DoModal: the page to open on; afterwards: switches when the
  // current page lets go.
  bool SetActivePage(int index);
  QTabWidget* tab_widget() const { return tabs_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void BuildPages();
  // Puts page `index` in front as it is, for a message about what it holds.
  void ShowPageAsItIs(int index);
  void ReleasePages();

  std::vector<PropertyPage*> pages_;
  std::vector<std::string> captions_;
  QTabWidget* tabs_ = nullptr;
  int active_ = 0;
  bool switching_ = false;
};

}  // namespace tebin
