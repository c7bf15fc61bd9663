// "Dati segmento": the read-only viewer of the segment picked last with the
// read-segment tool. A small tool window (CShowSegFrame) holds a sheet of
// six pages (CShowSegSheet) showing the sheet's own copy of the SegmentInfo:
// toponymy, data, travel times, turn times, options and the two end nodes.
//
// A pick copies the SegmentInfo into sheet().info and calls RefreshPages();
// closing the window only hides it and tells the owner (which clears its
// current segment). The copy stays as it was while the window is hidden.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "netdb/spatial/segment_info.h"
#include "tebin/ui/property_sheet.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CNetDB;
class ElementNames;
class CShowSegSheet;

// One page: shows the sheet's SegmentInfo; refreshes only once built.
class CShowSegPage : public PropertyPage {
 public:
  CShowSegPage(int template_id, CShowSegSheet* sheet) : PropertyPage(template_id), owner_(sheet) {}
  virtual void Refresh() = 0;

 protected:
  bool OnInitDialog() override;
  const SegmentInfo& info() const;
  CNetDB* net() const;
  ElementNames* names() const;
  void SetNumber(int id, int64_t value) { SetItemText(id, std::to_string(value)); }
  // The six zone names, locality to nation, into 3031 3475 3467 3032 3034 3036.
  void ShowZoneNames(uint32_t borough, uint32_t town, uint16_t shire, uint16_t county, uint16_t state,
                     uint16_t nation);

  CShowSegSheet* owner_;
};

class CShowSegPage1 : public CShowSegPage {
 public:
  explicit CShowSegPage1(CShowSegSheet* s) : CShowSegPage(res::kDlgSegmentViewNames, s) {}
  void Refresh() override;
};
class CShowSegPage2 : public CShowSegPage {
 public:
  explicit CShowSegPage2(CShowSegSheet* s) : CShowSegPage(res::kDlgSegmentViewData, s) {}
  void Refresh() override;
};
class CShowSegPage3 : public CShowSegPage {
 public:
  explicit CShowSegPage3(CShowSegSheet* s) : CShowSegPage(res::kDlgSegmentViewTimes, s) {}
  void Refresh() override;
};
class CShowSegPage4 : public CShowSegPage {
 public:
  explicit CShowSegPage4(CShowSegSheet* s) : CShowSegPage(res::kDlgSegmentViewTurnTimes, s) {}
  void Refresh() override;
};
class CShowSegPage5 : public CShowSegPage {
 public:
  explicit CShowSegPage5(CShowSegSheet* s) : CShowSegPage(res::kDlgSegmentViewOptions, s) {}
  void Refresh() override;
};
class CShowSegPage6 : public CShowSegPage {
 public:
  explicit CShowSegPage6(CShowSegSheet* s);
  void Refresh() override;

 protected:
  bool OnInitDialog() override;
};

// The pages, held in a base so that they outlive the sheet's own teardown
// (the sheet takes them back from its tabs when it goes).
struct ShowSegPagesHolder {
  std::unique_ptr<CShowSegPage> owned_pages_[6];
};

class CShowSegSheet : private ShowSegPagesHolder, public PropertySheet {
 public:
  // `net` and `names` (may be null: ids only, no names) must outlive the sheet.
  CShowSegSheet(CNetDB* net, ElementNames* names, QWidget* parent = nullptr);
  ~CShowSegSheet() override;

  SegmentInfo info;          // the copy shown; empty at construction
  uint8_t start_page = 0;    // the page activated at creation ("DlgPages", fifth value)

  void RefreshPages();
  CNetDB* net() const { return net_; }
  ElementNames* names() const { return names_; }
  CShowSegPage* show_page(int index) const { return owned_pages_[static_cast<size_t>(index)].get(); }

 protected:
  bool OnInitDialog() override;

 private:
  CNetDB* net_;
  ElementNames* names_;
};

// The floating window holding the sheet.
class CShowSegFrame : public QWidget {
 public:
  // The sheet opens on `start_page` (the document's "DlgPages" fifth value).
  CShowSegFrame(CNetDB* net, ElementNames* names, QWidget* parent = nullptr, uint8_t start_page = 0);
  ~CShowSegFrame() override;

  CShowSegSheet& sheet() { return *sheet_; }
  // Called when the user closes the window (the document clears its segment).
  void set_on_close(std::function<void()> fn) { on_close_ = std::move(fn); }
  // Copies a picked segment in, refreshes the pages and shows the window;
  // the first time inside its owner's top right corner, on the screen.
  void ShowSegment(const SegmentInfo& picked);
  // The page shown now, to be opened on next time.
  uint8_t active_page() const { return static_cast<uint8_t>(sheet_->active_index()); }
  // Hides the window and calls the close callback (the tool reset uses it too).
  void OnClose();
  // Shows what `old` showed, where it stood (the viewer made again in
  // another language).
  void TakeOver(const CShowSegFrame& old);
  // Hides the window without closing it (the tool reset of another view).
  void Dismiss();
  // The window shows over its owner's set only: put away while another
  // window is the active one, and back when its owner is, if it was showing.
  void SetOwnerActive(bool active);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void PlaceFirstTime();

  std::unique_ptr<CShowSegSheet> sheet_;
  std::function<void()> on_close_;
  bool placed_ = false;
  // Showing when its owner stopped being the active window.
  bool put_away_ = false;
};

}  // namespace tebin
