/*
 * Joins a map view to its document, its topic objects and the dialogs that all views share. Input,
 * tool tip and tool calls go on to the topics, while the map, its path and its scale limits are
 * looked up through the document on each call, with defaults when it is no MapViewHost. The live
 * views are kept in one list, which decides when the shared dialogs are deleted and which view
 * inherits the zoom dialog. A view is constructed, then OnInitialUpdate loads the set's settings,
 * and OnActivateView points the shared dialogs at it.
 */
#include "view/ui/kestrin_view.h"

#include <algorithm>
#include <vector>

#include <QPrinter>

#include "rastermap/map/tebin_map.h"
#include "tebin/gdi/device_context.h"
#include "tebin/ui/frame.h"
#include "tebin/ui/help.h"
#include "tebin/ui/printing.h"
#include "view/palette/palette_dlg.h"
#include "view/places/small_dialogs.h"
#include "foundation/ui/small_dialogs.h"
#include "foundation/util/file_texts.h"
#include "view/print/map_printer.h"
#include "view/production/map_production.h"
#include "view/ui/field_glass_dlg.h"

namespace tebin {

void MapViewHost::DrawCoverPicture(gdi::DeviceContext* dc, int left, int top, int right, int bottom) {
  dc->FillRect(gdi::Rect{left, top, right, bottom}, gdi::Brush::Solid(gdi::RGB(255, 255, 255)));
}

namespace {

constexpr int kViewHelpContext = 200;

// In order of construction, so back() is the newest view still alive.
std::vector<CKestrinView*>& Views() {
  static std::vector<CKestrinView*> views;
  return views;
}
CZoomDlg* g_zoom_dialog = nullptr;
CPositionDlg* g_position_dialog = nullptr;
// The colour table and the view it redraws (the one that showed it last).
CPaletteDlg* g_palette_dialog = nullptr;
// A plain pointer to the view captured by the palette's redraw callback; the destructor must clear
// it together with that callback.
CKestrinView* g_palette_view = nullptr;

}  // namespace

// Modal, so the caller waits for the answer. OnInitialUpdate hands this function to the raster map
// as its save question.
int AskSaveImage(const std::string& question) {
  CYesNoAllDlg ask;
  ask.question = question;
  ask.DoModal();
  return ask.answer;
}

// The topics receive a view that is still being built. The order inside topics_ is the order in
// which their hooks run, so moving an entry changes what is drawn over what.
CKestrinView::CKestrinView(QWidget* parent)
    : View(parent),
      paint_(*this),
      scroll_(*this),
      input_(*this),
      measure_(*this),
      lens_(*this),
      selection_(*this),
      image_edit_(*this),
      settings_(*this),
      topics_{&paint_, &scroll_, &input_, &measure_, &lens_, &selection_, &image_edit_, &settings_} {
  EnableBackingImage(true);
  ShowScrollBar(SB_HORZ, true);
  ShowScrollBar(SB_VERT, true);
  // Made here without a client; OnActivateView attaches the view.
  if (!g_zoom_dialog) g_zoom_dialog = new CZoomDlg();
  Views().push_back(this);
  paint_.MarkAllStale();
  // Both must exist before BindCommands(), which calls into production_.
  printer_ = std::make_unique<MapPrinter>(this);
  production_ = std::make_unique<MapProduction>(this);
  BindCommands();
}

CKestrinView::~CKestrinView() {
  // A view whose set is still open as it goes (the program's own teardown)
  // keeps what it can; there is no one left to tell.
  WriteViewSettings();
  // The glass can outlive this view and holds a plain pointer to it.
  if (CFieldGlassDlg* glass = CFieldGlassDlg::instance()) glass->ForgetView(this);
  auto& views = Views();
  // Must come before the zoom dialog is handed on, or back() could be this very view. With views A
  // and B, when B goes the list is {A} and A becomes the client.
  views.erase(std::remove(views.begin(), views.end(), this), views.end());
  if (g_zoom_dialog && g_zoom_dialog->client() == this) g_zoom_dialog->SetClient(views.empty() ? nullptr : views.back());
  // The pointers are reset as well as deleted, so that a view made later builds the dialogs again.
  if (views.empty()) {
    delete g_zoom_dialog;
    g_zoom_dialog = nullptr;
    delete g_position_dialog;
    g_position_dialog = nullptr;
    delete g_palette_dialog;
    g_palette_dialog = nullptr;
  } else if (g_palette_dialog && g_palette_view == this) {
    // Replaces the redraw callback, which captured this view and would otherwise run on a
    // destroyed object.
    g_palette_dialog->Attach(nullptr, {}, nullptr);
  }
  if (g_palette_view == this) g_palette_view = nullptr;
}

CZoomDlg* CKestrinView::zoom_dialog() { return g_zoom_dialog; }

CPositionDlg* CKestrinView::position_dialog(bool make) {
  if (!g_position_dialog && make) g_position_dialog = new CPositionDlg;
  return g_position_dialog;
}
int CKestrinView::view_count() { return static_cast<int>(Views().size()); }

// Null without a document, or with one that is not a MapViewHost; callers have to check.
MapViewHost* CKestrinView::host() const { return dynamic_cast<MapViewHost*>(document()); }

CTebinMap* CKestrinView::raster_map() const {
  MapViewHost* h = host();
  return h ? h->raster_map() : nullptr;
}

// When this is true, host() and raster_map() are both non-null, which OnInitialUpdate and
// OnPaletteDialog rely on.
bool CKestrinView::map_set_open() const {
  MapViewHost* h = host();
  return h && h->IsMapSetOpen() && h->raster_map() && h->raster_map()->is_open();
}

double CKestrinView::min_scale() const { return host() ? host()->min_scale() : 2500.0; }
double CKestrinView::max_scale() const { return host() ? host()->max_scale() : 20000000000.0; }
std::string CKestrinView::map_set_file() const { return host() ? host()->map_set_path() : std::string(); }

std::unique_ptr<gdi::DeviceContext> CKestrinView::BeginWindowDrawing() {
  return std::make_unique<gdi::DeviceContext>(&BackingImage());
}

// ---- Palette ----

CPaletteDlg* CKestrinView::palette_dialog() { return g_palette_dialog; }

// A visible palette is hidden whichever view asks, so moving it to another view takes two calls:
// one to hide it, one to attach and show it.
void CKestrinView::OnPaletteDialog() {
  if (!g_palette_dialog) {
    g_palette_dialog = new CPaletteDlg;
    // One of the main window's: it stays in front of the map, and so does
    // the tutorial's hint that explains it.
    g_palette_dialog->Create(window());
    g_palette_dialog->hide();
  }
  if (g_palette_dialog->isVisible()) {
    g_palette_dialog->hide();
    return;
  }
  g_palette_view = this;
  const bool open = map_set_open();
  // Without an open set the palette gets no map and an empty folder, but is shown all the same.
  g_palette_dialog->Attach(open ? raster_map() : nullptr, open ? host()->image_folder() : std::string(), [this] {
    InvalidateMapBitmap();
    Invalidate();
  });
  g_palette_dialog->show();
}

// ---- Printing ----

bool CKestrinView::OnPreparePrinting(PrintInfo& info) { return printer_->Prepare(info); }
void CKestrinView::OnBeginPrinting(QPainter&, PrintInfo& info) { printer_->Begin(info); }
void CKestrinView::OnPrint(QPainter& painter, PrintInfo& info) { printer_->PrintPage(painter, info); }
void CKestrinView::OnEndPrinting(QPainter&, PrintInfo&) { printer_->End(); }

void CKestrinView::OnMapPrintPreview() {
  Application* app = Application::instance();
  QPrinter own;
  QPrinter& printer = app ? app->printer() : own;
  PrintInfo info;
  info.printer = &printer;
  info.preview = true;
  if (!printer_->Prepare(info)) return;
  // The callback holds its own copy of the job and puts it back before each rendering, so what
  // printer_ holds by then does not matter.
  const PrintJob job = printer_->job();
  RunPrintPreview(printer, this, [this, job](QPrinter* p) {
    printer_->UseJob(job);
    PrintTo(*p, true, true);
  });
}

// ---- Commands ----

void CKestrinView::BindCommands() {
  for (ViewTopic* topic : topics_) topic->BindCommands();
  OnCommand(ID_FILE_PRINT_PREVIEW, [this] { OnMapPrintPreview(); });
  OnCommand(kCmdPaletteDialog, [this] { OnPaletteDialog(); });
  OnUpdateCommand(kCmdPaletteDialog, [this](CommandUi& ui) {
    ui.Enable(tools_enabled());
    // The palette is shared, so the check mark appears in every view while it is visible, not just
    // in the one it redraws.
    ui.SetCheck(g_palette_dialog && g_palette_dialog->isVisible() ? 1 : 0);
  });
  production_->BindCommands();
  OnCommand(kCmdCloseMap, [this] {
    // Written while the set is still open, because DeleteContents() follows. A failed write is
    // told to the user but does not stop the closing.
    if (!WriteViewSettings()) ShowMessageBox(SettingsNotSavedText(map_set_file()), MB_OK | MB_ICONEXCLAMATION);
    if (document()) document()->DeleteContents();
    Invalidate();
    paint_.DisableTools();
  });
  OnUpdateCommand(kCmdCloseMap, [this](CommandUi& ui) { ui.Enable(tools_enabled()); });
}

std::string CKestrinView::ToolTipText(int tool) const {
  std::string text;
  if (tool == kMapTipTool) text = input_.MapTipText();
  else if (tool == kMeasurerTipTool) text = measure_.TipText();
  if (text.size() > ViewToolTip::kMaxText) text.resize(ViewToolTip::kMaxText);
  return text;
}

// Returns `passed` untouched; it has no influence on what is ended.
int CKestrinView::EndViewTool(int passed) {
  measure_.EndMeasurer();
  if (g_zoom_dialog) g_zoom_dialog->SetZoomAreaMode(false);
  return passed;
}

int CKestrinView::EndAllTools(int passed) {
  if (host()) host()->ResetTool();
  return EndViewTool(passed);
}

// ---- Mouse ----

void CKestrinView::OnLButtonDblClk(uint32_t flags, QPoint point) {
  // Ctrl+double-click is the screen capture of every window.
  if (flags & MK_CONTROL) {
    // The capture uses up the double-click, so the input topic does not see it.
    OnCaptureRequest();
    return;
  }
  input_.OnLButtonDblClk(flags, point);
}

bool CKestrinView::event(QEvent* event) {
  if (event->type() == QEvent::Leave) input_.OnLeave();
  return View::event(event);
}

// ---- Document view ----

void CKestrinView::OnInitialUpdate() {
  SetHelpContext(kViewHelpContext);
  if (map_set_open()) {
    // Keep this order: the viewport has its map before the settings are read, and the centre is
    // restored last, after the scroll ranges are recalculated.
    viewport_.SetMap(raster_map());
    raster_map()->SetSaveQuestion(AskSaveImage);
    ReadViewSettings();
    RecalcScrollRanges(true);
    RestoreCentre();
  }
  Invalidate();
}

void CKestrinView::OnUpdate(View*, intptr_t, void*) {
  // The document changed what the map shows: the copy of the map that the
  // fleet link keeps no longer holds it.
  InvalidateMapBitmap();
  Invalidate();
}

// Losing activation changes nothing, so the shared dialogs stay with the last active view until
// another one takes over.
void CKestrinView::OnActivateView(bool activate) {
  if (!activate) return;
  MapViewHost* h = host();
  if (!h) return;
  // The host holds one switch for drawing maps while each view has its own, so the active view's
  // value is copied over.
  h->SetDrawMaps(maps_shown());
  if (g_zoom_dialog) {
    // The client is set first so that the list is filled with this view in place.
    g_zoom_dialog->SetClient(this);
    g_zoom_dialog->FillScaleList();
  }
  if (CFieldGlassDlg* glass = CFieldGlassDlg::instance()) glass->ShowActiveView(this);
  h->OnViewActivated(this);
}

}  // namespace tebin
