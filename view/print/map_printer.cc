#include "view/print/map_printer.h"

#include <QPainter>
#include <QPrinter>
#include <QTimer>

#include "rastermap/map/tebin_map.h"
#include "view/print/page_composer.h"
#include "view/print/print_params_dlg.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/gdi/device_context.h"
#include "tebin/ui/document.h"
#include "tebin/ui/printing.h"
#include "view/ui/kestrin_view.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {

namespace {


int ScreenDpi(bool x) {
  QImage probe(1, 1, QImage::Format_RGB32);
  gdi::DeviceContext dc(&probe);
  return dc.GetDeviceCaps(x ? gdi::LOGPIXELSX : gdi::LOGPIXELSY);
}

// One dialog for the program run: it keeps its values from print to print
// and from document to document. Its switches belong to the set that
// printed first.
CPrintParamsDlg* g_dialog = nullptr;
std::string* g_settings_file = nullptr;

CPrintParamsDlg& SharedDialog(const std::string& map_set_file) {
  if (!g_dialog) {
    g_dialog = new CPrintParamsDlg;
    g_settings_file = new std::string(map_set_file);
    g_dialog->ReadSettings(map_set_file);
  }
  return *g_dialog;
}

}  // namespace

MapPrinter::MapPrinter(CKestrinView* view) : view_(view) {}
MapPrinter::~MapPrinter() = default;

void MapPrinter::ReleaseSharedDialog() {
  if (g_dialog) g_dialog->WriteSettings(*g_settings_file);
  delete g_dialog;
  g_dialog = nullptr;
  delete g_settings_file;
  g_settings_file = nullptr;
}

PaperMetrics MapPrinter::MetricsOf(const QPrinter& printer) {
  int unit_w = 0, unit_h = 0;
  PageComposer::UnitTextSize(&unit_w, &unit_h);
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const QRectF mm = printer.pageLayout().paintRect(QPageLayout::Millimeter);
  return ComputePaperMetrics(page.width(), page.height(), printer.resolution(), printer.resolution(), mm.width(),
                             mm.height(), ScreenDpi(true), ScreenDpi(false), unit_w, unit_h,
                             PageComposer::TitleLineStep());
}

PrintJob MapPrinter::JobFor(const CKestrinView& view, const QPrinter& printer, GeoPoint north_west,
                            GeoPoint south_east, double zoom, bool crosses, bool network) {
  const PaperMetrics paper = MetricsOf(printer);
  PrintJob job;
  PageComposer::UnitTextSize(&job.unit_width, &job.unit_height);
  job.title_step = PageComposer::TitleLineStep();
  CTebinMap* map = view.raster_map();
  MapPoint a, b;
  if (map) {
    map->GeoToMap(north_west.lon, north_west.lat, &a);
    map->GeoToMap(south_east.lon, south_east.lat, &b);
  }
  job.SetArea(a.x, a.y, b.x, b.y);
  job.zoom = zoom;
  job.crosses = crosses;
  job.network = network;
  job.LayOutTiles(paper, paper.width_cm, paper.height_cm);
  job.first_page = 1;
  job.last_page = job.page_count();
  return job;
}

bool MapPrinter::Prepare(PrintInfo& info) {
  if (!view_->map_set_open()) return false;
  if (preset_) {
    job_ = *preset_;
    preset_.reset();
    SetPages(info);
    // The printer, or where the system has none a PDF file.
    return info.preview || view_->DoPreparePrinting(info);
  }
  // The printer (or PDF file) and its paper first, so that the dialog lays
  // the tiles out for that paper; coming back with the area drawn after
  // "&Definisci Area", the one chosen before stays.
  if (!info.preview && !chosen_area_ && !ChooseTarget(info)) return false;
  if (!RunDialog(info)) return false;
  SetPages(info);
  return true;
}

bool MapPrinter::ChooseTarget(PrintInfo& info) {
  if (info.direct) return view_->DoPreparePrinting(info);
  PrintDialogRequest request;
  request.printer = info.printer;
  request.page_range = false;  // the parameters dialog asks for the pages
  request.parent = view_;
  return ChoosePrintTarget(request);
}

void MapPrinter::SetPages(PrintInfo& info) const {
  info.min_page = job_.first_page;
  info.max_page = job_.last_page;
  info.from_page = job_.first_page;
  info.to_page = job_.last_page;
}

bool MapPrinter::RunDialog(PrintInfo& info) {
  QPrinter fallback(QPrinter::ScreenResolution);
  const QPrinter& printer = info.printer ? *info.printer : fallback;
  const PaperMetrics paper = MetricsOf(printer);
  int unit_w = 0, unit_h = 0;
  PageComposer::UnitTextSize(&unit_w, &unit_h);
  GeoPoint nw, se;
  if (chosen_area_) {
    nw = chosen_area_->first;
    se = chosen_area_->second;
    chosen_area_.reset();
    area_request_ = 0;
  } else {
    const GeoRect visible = view_->viewport().VisibleArea();
    nw = GeoPoint{visible.west, visible.north};
    se = GeoPoint{visible.east, visible.south};
  }
  CPrintParamsDlg& dialog = SharedDialog(view_->map_set_file());
  MapViewHost* host = view_->host();
  dialog.SetAreaFilter([host](GeoPoint* nw, GeoPoint* se) {
    return host && host->IsNetworkOpen() && host->SelectAreaByConditions(nw, se);
  });
  dialog.Setup(view_->raster_map(), view_->map_set_file(), paper, view_->zoom(), nw, se, info.preview, unit_w,
               unit_h);
  switch (dialog.Run(view_)) {
    case CPrintParamsDlg::Outcome::kPrint:
      job_ = dialog.job();
      return true;
    case CPrintParamsDlg::Outcome::kDefineArea:
      area_request_ = info.preview ? res::kCmdFilePrintPreview : res::kCmdFilePrint;
      if (!view_->selection_mode()) view_->OnSelection();
      return false;
    case CPrintParamsDlg::Outcome::kCancel:
      return false;
  }
  return false;
}

void MapPrinter::OnRegionSelected(GeoPoint north_west, GeoPoint south_east) {
  if (!area_request_) return;
  const int command = area_request_;
  chosen_area_ = std::make_pair(north_west, south_east);
  if (view_->selection_mode()) view_->OnSelection();
  // The print command starts over, from the event loop.
  QTimer::singleShot(0, view_, [view = view_, command] { view->ExecuteOwnCommand(command); });
}

void MapPrinter::Begin(PrintInfo& info) {
  // The paper may have changed since the tiles were laid out (the preview's
  // page setup, or the print dialog its print button opens): a layout made
  // for another paper would print cut, so the tiles are laid out again.
  if (info.printer) {
    const PaperMetrics paper = MetricsOf(*info.printer);
    if (!job_.LaidOutFor(paper)) {
      job_ = LaidOutAgain(job_, paper);
      SetPages(info);
    }
  }
  info.min_page = job_.first_page;
  info.max_page = job_.last_page;
}

QImage MapPrinter::ComposePage(int page) {
  MapViewHost* host = view_->host();
  CTebinMap* map = view_->raster_map();
  PageComposer::OverlayDrawer overlays;
  if (host && host->IsNetworkOpen()) {
    const bool network = job_.network;
    const bool signs = job_.signs;
    const double print_zoom = job_.zoom;
    const double view_zoom = view_->zoom();
    overlays = [host, network, signs, print_zoom, view_zoom](gdi::DeviceContext* dc, const MapTransform& transform,
                                                              GeoPoint nw, GeoPoint se) {
      // The zoom-dependent drawing state follows the print, then the view.
      host->SetDrawingZoom(print_zoom);
      host->DrawOverlays(ViewTarget{dc, nullptr, &transform}, nw, se, OverlayFlags{network, signs});
      host->SetDrawingZoom(view_zoom);
    };
  }
  PageComposer composer(map, job_, std::move(overlays));
  QImage picture = composer.Compose(page);
  if (picture.isNull() && !composer.failure_text().empty())
    ShowMessageBox(composer.failure_text(), MB_OK | MB_ICONEXCLAMATION);
  return picture;
}

void MapPrinter::PrintPage(QPainter& painter, PrintInfo& info) {
  const QImage picture = ComposePage(info.current_page);
  if (picture.isNull()) return;
  // One picture pixel covers one screen pixel's share of an inch of paper.
  const double sx = info.printer ? static_cast<double>(info.printer->resolution()) / ScreenDpi(true) : 1.0;
  const double sy = info.printer ? static_cast<double>(info.printer->resolution()) / ScreenDpi(false) : 1.0;
  const QRect target(0, 0, static_cast<int>(picture.width() * sx), static_cast<int>(picture.height() * sy));
  painter.drawImage(target, picture);
}

void MapPrinter::End() {}

}  // namespace tebin
