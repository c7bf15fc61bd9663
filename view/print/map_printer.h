// The print job of one map view: it runs the parameters dialog, keeps the
// job it returns, composes each page (page_composer) and scales the picture
// onto the printer's page, so that one screen pixel of the picture covers
// 1 / (screen pixels per inch) inch of paper.
//
// The printer (or, where the system has none, a PDF file) and its paper are
// chosen before the dialog, so that its tiles are laid out for that paper;
// a paper changed later (the preview's page setup) gets them laid out again.
// "&Definisci Area" ends the dialog and starts the view's region selection;
// once the region is drawn the view calls OnRegionSelected, which stores its
// corners and asks for the print (or preview) command again.
#pragma once

#include <QImage>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/geo/geo_point.h"
#include "view/print/print_layout.h"

class QPainter;
class QPrinter;

namespace tebin {

class CKestrinView;
class CPrintParamsDlg;
struct PrintInfo;

class MapPrinter {
 public:
  // `view` owns this object and outlives it.
  explicit MapPrinter(CKestrinView* view);
  ~MapPrinter();
  MapPrinter(const MapPrinter&) = delete;
  MapPrinter& operator=(const MapPrinter&) = delete;

  // The view's printing steps.
  bool Prepare(PrintInfo& info);
  void Begin(PrintInfo& info);
  void PrintPage(QPainter& painter, PrintInfo& info);
  void End();

  // The next print uses `job` without the dialog (tests, batch use).
  void UseJob(const PrintJob& job) { preset_ = job; }
  const PrintJob& job() const { return job_; }
  // The picture of a page of the current job.
  QImage ComposePage(int page);

  // "&Definisci Area": the pending request and its completion.
  bool area_requested() const { return area_request_ != 0; }
  void OnRegionSelected(GeoPoint north_west, GeoPoint south_east);

  // A job for an area at a zoom with tiles of the printer's page (the
  // dialog's defaults, without it).
  static PrintJob JobFor(const CKestrinView& view, const QPrinter& printer, GeoPoint north_west,
                         GeoPoint south_east, double zoom, bool crosses, bool network);
  static PaperMetrics MetricsOf(const QPrinter& printer);
  // The parameters dialog is one for the program run, made at its first
  // print; the program's end writes its switches into the set that printed
  // first and frees it.
  static void ReleaseSharedDialog();

 private:
  bool RunDialog(PrintInfo& info);
  // The print dialog, without a page range (the parameters dialog has one);
  // false when cancelled.
  bool ChooseTarget(PrintInfo& info);
  // The job's pages become the print's.
  void SetPages(PrintInfo& info) const;

  CKestrinView* view_;
  PrintJob job_;
  std::optional<PrintJob> preset_;
  int area_request_ = 0;  // 0 none, else the command to repeat
  std::optional<std::pair<GeoPoint, GeoPoint>> chosen_area_;
};

}  // namespace tebin
