#include "route/ui/report_frame.h"

#include <algorithm>

#include <QApplication>
#include <QPrinter>
#include <QScreen>

#include "route/dialogs/report_options_dlg.h"
#include "route/dialogs/report_print_dlg.h"
#include "foundation/listwnd/column_def.h"
#include "foundation/listwnd/columns_dlg.h"
#include "foundation/listwnd/list_export.h"
#include "route/ui/owned_window.h"
#include "route/ui/report_settings.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/frame_ids.h"
#include "tebin/res/string_ids.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/document.h"
#include "tebin/ui/menus.h"
#include "tebin/ui/printing.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/resources.h"

namespace tebin {

CReport::CReport(QWidget* parent) : FrameWindow(parent) {
  ParseFontData(kReportFontDataDefault, kReportFontNameDefault, &font_);
}

CReport::~CReport() = default;

bool CReport::CreateFrame(QWidget* parent) {
  MakeOwnedWindow(this, parent);
  const std::string title = LoadResString(res::kStrItinerary);
  setWindowTitle(title.empty() ? QStringLiteral("Itinerario") : ToQString(title));
  setGeometry(left_, top_, width_, height_);
  view_ = new CReportView(&table_, this);
  setCentralWidget(view_);
  ApplyFont();

  menu_ = Menu::Load(res::kMenuItinerary, this);
  if (menu_) {
    // "&Medie..." would toggle a list nothing fills: never offered.
    menu_->RemoveCommand(nullptr, kCmdReportMeans);
    SetMenu(menu_);
  }
  OnCommand(kCmdReportColumns, [this] { OnColumns(); });
  OnCommand(kCmdReportFont, [this] {
    QFont font = view_->table_font();
    if (RunFontDialog(font, this) == IDOK) {
      font_ = gdi::QFontToLogFont(font);
      ApplyFont();
    }
  });
  OnCommand(kCmdReportStatistics, [this] {
    if (table_.owner()) table_.owner()->ShowRouteStatistics();
  });
  OnUpdateCommand(kCmdReportMeans, [](CommandUi& ui) { ui.Enable(false); });
  OnCommand(kCmdReportPrint, [this] { OnPrint(); });
  OnCommand(kCmdReportPreview, [this] { OnPreview(); });
  OnCommand(kCmdReportExport, [this] { OnExport(); });
  OnCommand(kCmdReportClose, [this] { close(); });
  return true;
}

void CReport::ApplyFont() {
  if (view_) view_->SetTableFont(gdi::LogFontToQFont(font_));
}

bool CReport::Fill(std::vector<RouteStep> rows, std::vector<uint32_t> leg_starts, uint32_t start_time,
                   uint32_t driver_cost) {
  return table_.SetRoute(std::move(rows), std::move(leg_starts), start_time, driver_cost);
}

void CReport::PrepareShow() {
  // The columns keep the widths stored or dragged, widened where this
  // route's texts would be cut.
  if (view_) {
    view_->ResetLayout();  // the legs' expansion, which the texts follow
    view_->WidenColumnsToContents();
    view_->Relayout();
  }
  if (!isMaximized()) setGeometry(OpeningRect());
  filled_ = true;
}

QRect CReport::OpeningRect() const {
  QRect r(left_, top_, width_, height_);
  const int wanted = CReportView::kTableLeft + table_.EnabledWidth() + CReportView::kBarWidth + 2;
  if (r.width() >= wanted) return r;
  // Wide enough for the enabled columns, as far as the screen allows.
  r.setWidth(wanted);
  if (const QScreen* s = screen()) {
    const QRect avail = s->availableGeometry();
    const int decoration = std::max(0, frameGeometry().width() - geometry().width());
    r.setWidth(std::min(wanted, avail.width() - decoration));
    if (r.right() + decoration > avail.right()) r.moveLeft(std::max(avail.left(), avail.right() - decoration - r.width()));
  }
  return r;
}

void CReport::HideAndRefresh() {
  hide();
  if (view_) view_->Relayout();
}

void CReport::ClearAndHide() {
  table_.Clear();
  if (view_) view_->Relayout();
  if (!filled_) return;
  const QRect normal = isMaximized() ? normalGeometry() : geometry();
  left_ = normal.left();
  top_ = normal.top();
  width_ = normal.width();
  height_ = normal.height();
  maximised_ = isMaximized();
  hide();
  filled_ = false;
}

void CReport::UpdateScrollBar() {
  if (!view_ || !table_.owner()) return;
  table_.owner()->SetRouteScrollBar(std::max(0, view_->last_line() - 1),
                                    std::max(0, table_.RowToLine(view_->selected_row())));
}

void CReport::SetPlacement(const std::array<int32_t, 5>& p) {
  left_ = p[0];
  top_ = p[1];
  // A window of no size could not be seen again.
  width_ = p[2] > 0 ? p[2] : 600;
  height_ = p[3] > 0 ? p[3] : 250;
  maximised_ = p[4] != 0;
}

std::array<int32_t, 5> CReport::Placement() const {
  return {left_, top_, width_, height_, maximised_ ? 1 : 0};
}

void CReport::SetEnabledFlags(const std::array<int32_t, kReportColumnCount>& flags) {
  table_.enabled() = flags;
  if (view_) view_->ColumnsChanged();
}

void CReport::LoadReportSettings(const IniFile& map_set, const char* section) {
  if (LoadItinerarySettings(map_set, section, &table_, &font_)) ApplyFont();
  if (view_) {
    view_->FitColumnsToTitles();
    view_->Relayout();
  }
}

void CReport::SaveReportSettings(IniFile* map_set, const char* section) {
  SaveItinerarySettings(map_set, section, table_, font_);
}

bool CReport::OnColumns() {
  // The chooser lists the current titles, so retitled parameter columns
  // appear under their new names; each check goes back by column index.
  std::vector<ColumnDef> columns(kReportColumnCount);
  for (int c = 0; c < kReportColumnCount; ++c) {
    columns[c].caption = table_.titles()[c];
    columns[c].width = table_.widths()[c];
    columns[c].shown = table_.enabled()[c] ? 1 : 0;
  }
  CColumnsDlg dialog(&columns, this);
  if (dialog.DoModal() != IDOK) return false;
  for (int c = 0; c < kReportColumnCount; ++c) table_.enabled()[c] = columns[c].shown ? 1 : 0;
  if (view_) view_->ColumnsChanged();
  return true;
}

bool CReport::RunOptionsDialog(ExportOptions* options, bool export_mode) {
  if (options_dialog_) return options_dialog_(options, export_mode);
  CReportOptionsDlg dialog(this);
  dialog.max_chars = options->max_line_length;
  dialog.print_type = options->type;
  dialog.separator = options->separator;
  dialog.export_mode = export_mode ? 1 : 0;
  if (dialog.DoModal() != IDOK) return false;
  options->type = dialog.print_type;
  if (export_mode) {
    options->max_line_length = dialog.max_chars;
    options->separator = dialog.separator;
  }
  return true;
}

bool CReport::OnExport() {
  ExportOptions options = options_;
  if (!RunOptionsDialog(&options, true)) return false;
  options_ = options;
  FileDialogRequest request;
  request.open = false;
  request.default_ext = "txt";
  request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  request.parent = this;
  if (RunFileDialog(request) != IDOK || request.path.empty()) return false;
  const bool ok = ExportItinerary(WithDefaultExtension(request.path, "txt"), &table_, options_);
  if (view_) view_->Relayout();
  if (!ok) ShowExportWriteError();
  return ok;
}

QPrinter& CReport::Printer() {
  // The application's printer: its page setup and the file last printed to
  // hold for the itinerary as for the map.
  if (Application* app = Application::instance()) return app->printer();
  if (!own_printer_) own_printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *own_printer_;
}

void CReport::OnPrint() {
  QPrinter& printer = Printer();
  CReportPrintDlg dialog(&printer, &options_.type, this);
  if (options_dialog_) {
    dialog.options_dialog = [this](int32_t* type, QWidget*) {
      ExportOptions options = options_;
      options.type = *type;
      if (!options_dialog_(&options, false)) return false;
      *type = options.type;
      return true;
    };
  }
  if (dialog.DoModal() != IDOK || !CompletePrintTarget(printer, this)) return;
  PrintItinerary(&printer, &table_, options_.type, gdi::LogFontToQFont(font_), WindowMetrics());
  if (view_) view_->Relayout();
}

ItineraryPrintMetrics CReport::WindowMetrics() const {
  ItineraryPrintMetrics window;
  if (view_) {
    window.client_width = view_->width();
    window.window_lines = view_->VisibleLines();
    window.scroll_x = view_->horizontal_position();
    window.scroll_y = view_->vertical_position();
  }
  return window;
}

void CReport::OnPreview() {
  QPrinter& printer = Printer();
  if (!printer.isValid()) {
    ShowMessageBox(LoadResString(res::kStrCommandFailed), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // "Contenuto Finestra" previews what the window shows, as it prints.
  const ItineraryPrintMetrics window = WindowMetrics();
  bool print = false;
  {
    CRepPreviewView preview(this, &printer, [this, window](QPrinter* p) {
      PrintItinerary(p, &table_, options_.type, gdi::LogFontToQFont(font_), window);
    });
    preview.exec();
    print = preview.print_requested();
  }
  if (view_) view_->Relayout();
  if (print) SendCommand(kCmdReportPrint);
}

bool CReport::OnClose() {
  if (QWidget* main = QApplication::activeWindow(); main && main != this) main->setFocus();
  hide();
  return false;
}

}  // namespace tebin
