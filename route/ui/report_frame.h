// CReport: the itinerary report window of a map-set document. A top-level
// frame holding the itinerary table (ItineraryTable) and its view
// (CReportView), the column-enabled flags, the remembered placement and the
// menu "Impostazioni" (columns, font, statistics, print, preview, export,
// close). Closing only hides it; the document owns and deletes it.
//
//   CReport report;
//   report.CreateFrame(main_window);
//   report.SetOwner(&doc);                    // names and map reactions
//   report.SetPlacement(settings.reportWindow);
//   report.SetEnabledFlags(settings.reportOptions);
//   ... route done: report.Fill(rows, first_rows, start, driver); report.PrepareShow(); report.show();
//   ... new search: report.ClearAndHide();
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/listwnd/xl_preview.h"
#include "route/engine/doc_settings.h"
#include "route/ui/itinerary_export.h"
#include "route/ui/itinerary_table.h"
#include "route/ui/report_view.h"
#include "tebin/gdi/objects.h"
#include "tebin/ui/frame.h"

class QPrinter;

namespace tebin {

// Commands of the frame's menu.
enum : int {
  kCmdReportColumns = 42006,
  kCmdReportStatistics = 42007,
  kCmdReportFont = 42008,
  kCmdReportClose = 42009,
  kCmdReportPrint = 42010,
  kCmdReportPreview = 42011,
  kCmdReportExport = 42012,
  kCmdReportMeans = 42013,  // removed from the menu at creation
};

// The itinerary's print preview: its print button closes the preview and
// the report prints through its print command (42010), with the options and
// print dialogs.
class CRepPreviewView : public CXLPreviewView {
 public:
  using CXLPreviewView::CXLPreviewView;
};

class CReport : public FrameWindow, public ReportSettingsIo {
 public:
  explicit CReport(QWidget* parent = nullptr);
  ~CReport() override;

  // Builds the view and the menu; the window stays hidden. True on success.
  bool CreateFrame(QWidget* parent = nullptr);
  // `owner` must outlive the frame.
  void SetOwner(ReportOwner* owner) { table_.SetOwner(owner); }

  ItineraryTable& table() { return table_; }
  CReportView* view() const { return view_; }

  // ---- the route -----------------------------------------------------------
  // Takes the rows of a new itinerary; false (empty table) when the leg
  // starts do not fit the rows.
  bool Fill(std::vector<RouteStep> rows, std::vector<uint32_t> leg_starts, uint32_t start_time, uint32_t driver_cost);
  void PrepareShow();
  // Lays the rows out without showing the window.
  void HideAndRefresh();
  void ClearAndHide();
  bool filled() const { return filled_; }
  void SetParamColumnTitle(int index, const std::string& title) { table_.SetParamColumnTitle(index, title); }
  void ScrollRows(int key, bool jump, int line) { if (view_) view_->ScrollRequest(key, jump, line); }
  void UpdateScrollBar();
  bool RowDiffers(uint32_t a, uint32_t b) { return table_.RowDiffers(a, b); }

  // ---- placement and flags ("ReportWindow", "ReportOptions") ---------------
  // left, top, width, height, maximised.
  void SetPlacement(const std::array<int32_t, 5>& placement);
  std::array<int32_t, 5> Placement() const;
  void SetEnabledFlags(const std::array<int32_t, kReportColumnCount>& flags);
  std::array<int32_t, kReportColumnCount> EnabledFlags() const { return table_.enabled(); }

  // ---- the other [DB_SETTINGS] keys -----------------------------------------
  void LoadReportSettings(const IniFile& map_set, const char* section) override;
  void SaveReportSettings(IniFile* map_set, const char* section) override;
  const gdi::LogFont& table_font() const { return font_; }

  // ---- commands --------------------------------------------------------------
  // Column chooser; true when confirmed.
  bool OnColumns();
  // Export through the options dialog (cancel ends) and the save dialog. False when cancelled or the
  // file could not be written (then "Errore di scrittura su disco!").
  bool OnExport();
  // The print dialog (CReportPrintDlg: "Opzioni..." chooses the print type),
  // then the pages.
  void OnPrint();
  // The preview of the pages of the current print type; its print button
  // runs OnPrint. "Comando non riuscito." when no preview can be made.
  void OnPreview();
  // Replaces the options dialog (template 2028) that edits the export or
  // print options; return false to cancel.
  void SetOptionsDialog(std::function<bool(ExportOptions*, bool export_mode)> dialog) {
    options_dialog_ = std::move(dialog);
  }
  ExportOptions& options() { return options_; }

 protected:
  bool OnClose() override;

 private:
  void ApplyFont();
  bool RunOptionsDialog(ExportOptions* options, bool export_mode);
  // The remembered placement, widened for the enabled columns.
  QRect OpeningRect() const;
  // The view's size and scroll position, for "Contenuto Finestra".
  ItineraryPrintMetrics WindowMetrics() const;
  // The application's printer; a report without an application has one of
  // its own.
  QPrinter& Printer();

  ItineraryTable table_;
  CReportView* view_ = nullptr;  // owned by the frame's widget tree
  Menu* menu_ = nullptr;         // owned by the frame
  gdi::LogFont font_;
  ExportOptions options_;
  std::function<bool(ExportOptions*, bool)> options_dialog_;
  int left_ = 70, top_ = 100, width_ = 600, height_ = 250;
  bool maximised_ = false;
  bool filled_ = false;
  std::unique_ptr<QPrinter> own_printer_;
};

}  // namespace tebin
