// The zone browsers: one modal dialog per level (streets, localities,
// towns, provinces, regions, states, nations) showing the level's record
// page on the left and, on the right, two tabs: the streets and zones that
// the selected element touches (CZoneListPage) and its figures
// (CZoneStatsPage). The figures are computed only while "Statistiche" is
// ticked.
//
// One class serves the seven levels; the level picks the template, the
// caption, the record page's message and the help topic.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "netdb/names/zone_survey.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/dialog_ids.h"

class QListWidget;

namespace tebin {

class CNetDB;
class CPageTabCtrl;
class ElementNames;

// What a browser needs of the record page of its level: the page is made
// by its owner, placed by the browser and reports to it through
// CZoneBrowserDlg::OnRecordPageNotify.
class ZoneRecordPageLink {
 public:
  virtual ~ZoneRecordPageLink() = default;
  // Creates the page as a child of `browser` in `rect` (pixels) and shows it.
  virtual bool CreateIn(QWidget* browser, const QRect& rect) = 0;
  // Whether the page's name list has a selected element.
  virtual bool HasSelection() const = 0;
  // The id shown in the page's "ID" field (0 when none or unreadable).
  virtual uint32_t ShownId() const = 0;
  // Set by every add, modification or deletion that succeeded.
  virtual bool changed() const = 0;
  // The browser is going: a page it holds as a child leaves it, so that the
  // page's owner (not the browser) deletes it.
  virtual void ReleaseFrom(QWidget* browser) {}
};

// The statistics of an element: (id << 4) | level type, level 0 a street.
// Fills `out` (emptied first) and returns the number of segments walked.
using ZoneSurveyFn = std::function<uint32_t(uint32_t subject, ZoneSurvey* out)>;

// The survey over an open network; `selections` may be null (no "Zone"
// lines). Every pointer must outlive the function.
ZoneSurveyFn NetworkZoneSurvey(CNetDB* db, ElementNames* names, NameListScratch scratch,
                               SurveySelections* selections);

// Per level type 0-6: browser template, record page message code offset
// (WM_USER + 145 + level), placeholder control and help topic.
struct ZoneBrowserKind {
  int dialog;
  int placeholder;
  uint32_t help_topic;
};
const ZoneBrowserKind& ZoneBrowserKindOf(int level);

// Element list page: "Tipo", the names of the chosen type, "Totale".
class CZoneListPage : public Dialog {
 public:
  explicit CZoneListPage(ElementNames* names) : Dialog(res::kDlgZoneList), names_(names) {}

  // Ids found by the last computation, per level type, in name order.
  std::array<std::vector<uint32_t>, 7> ids;

  void FillTypes();
  // Refills the list from the ids of the chosen type.
  void Refresh();
  QListWidget* list() const;

 protected:
  bool OnInitDialog() override;

 private:
  ElementNames* names_;
};

class CZoneStatsPage : public Dialog {
 public:
  CZoneStatsPage() : Dialog(res::kDlgZoneStats) {}
};

class CZoneBrowserDlg : public Dialog {
 public:
  // `level` 0 streets .. 6 nations (clamped). `page` and `names` may be
  // null; `survey` may be empty (then nothing is computed). The page must
  // outlive the browser.
  CZoneBrowserDlg(int level, ZoneRecordPageLink* page, ElementNames* names, ZoneSurveyFn survey,
                  QWidget* parent = nullptr);
  ~CZoneBrowserDlg() override;

  int level() const { return level_; }
  // The tab shown at opening and the last selected (0 or 1).
  uint8_t current_tab = 0;
  // "Statistiche": unticked at opening, whatever it was when last closed.
  bool statistics_ticked() const;
  // Shows a tutorial message (17 on a selection while statistics are off).
  std::function<void(int)> show_tutorial;

  // Page message from the record page: code 0 added, 1 deleted, 2
  // modified, 3 shown. Senders other than this browser's page are ignored.
  int OnRecordPageNotify(int code, const ZoneRecordPageLink* sender);

  void ClearStatistics();
  void ComputeStatistics(uint32_t id);
  bool page_changed() const { return page_ && page_->changed(); }

  CZoneListPage& list_page() { return list_page_; }
  CZoneStatsPage& stats_page() { return stats_page_; }
  CPageTabCtrl* tabs() const;

 protected:
  bool OnInitDialog() override;
  void OnPaint(QPainter& painter) override;

 private:
  void OnStatisticsClicked();

  int level_;
  ZoneRecordPageLink* page_;
  ZoneSurveyFn survey_;
  CZoneListPage list_page_;
  CZoneStatsPage stats_page_;
};

}  // namespace tebin
