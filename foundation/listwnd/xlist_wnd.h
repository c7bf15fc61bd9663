// List and report windows: a top-level frame that shows a table it does not
// store. A derived report supplies the columns, the row count and the text
// of each cell; the frame's view draws, scrolls, prints, previews and
// exports whatever those answers are.
//
//   class ItineraryWnd : public CXListWnd {
//     int InitColumns(CXListView* view) override {
//       static const ColumnDef kColumns[] = {{"Località", 160}, {"Km", 60, 1, kColumnAlignRight}};
//       return view->SetColumns(2, kColumns);
//     }
//     int GetRowCount() override { return static_cast<int>(steps_.size()); }
//     std::string GetCellText(int row, int column, uint8_t& style) override {
//       style = steps_[row].is_stop ? 1 : 0;   // non-zero: bold font
//       return column == 0 ? steps_[row].place : FormatKm(steps_[row].km);
//     }
//   };
//   wnd->Create("Itinerario", main_frame);  // hidden; the owner shows it
//   ... rows change ... wnd->RefreshRows();
//
// The view asks only for rows 0 .. GetRowCount() - 1 and for column indexes
// of the definitions, so an override never sees an index out of range.
// Closing the window hides it; its owner deletes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QFont>

#include "tebin/gdi/objects.h"
#include "tebin/ui/document.h"
#include "tebin/ui/frame.h"
#include "tebin/res/command_ids.h"

namespace tebin {

class CXListView;
class Menu;

// Commands of the menu "XLISTWND_MENU".
enum : int {
  kCmdListColumns = res::kCmdListColumns,       // "&Colonne..."
  kCmdListFont = res::kCmdListFont,          // "&Font..."
  kCmdListPrint = res::kCmdListPrint,         // "&Stampa..."
  kCmdListPrintPreview = res::kCmdListPrintPreview,  // "&Anteprima di stampa..."
  kCmdListExport = res::kCmdListExport,        // "&Esporta..."
  kCmdListPrintSetup = res::kCmdListPrintSetup,    // "&Imposta stampante..."
};

// Update hints of the list views.
enum : intptr_t {
  kHintListFonts = 1,  // the frame's fonts changed
  kHintListRows = 2,   // the rows changed: read the row count again
};

constexpr const char* kListMenuName = "XLISTWND_MENU";

// The empty document of a list window (views need one for update hints).
class CXListDoc : public Document {};

class CXListWnd : public FrameWindow {
 public:
  CXListWnd();
  ~CXListWnd() override;

  // Creates the document, the frame with `title` (cp1252) over `parent`, the
  // menu "XLISTWND_MENU" and the view, the fonts when none were set, and
  // runs the initial update without showing the window.
  bool Create(const std::string& title, QWidget* parent = nullptr);

  // ---- what a report supplies --------------------------------------------
  // Called once while the view is created; define the columns there with
  // CXListView::SetColumns and return its result (non-zero builds the header).
  virtual int InitColumns(CXListView* view) { return 1; }
  // Read on every row refresh.
  virtual int GetRowCount() { return 1; }
  // The cell's text (cp1252); set `style` non-zero for the bold font.
  virtual std::string GetCellText(int row, int column, uint8_t& style) { return {}; }

  // ---- services ------------------------------------------------------------
  // Sends update hint 2 to the views: the row count is read again.
  void RefreshRows();
  // Raises the description's weight by 300 (at most 1000; the description
  // is changed) and makes it the bold font.
  void CreateBoldFont(gdi::LogFont& description);
  // Replaces the list font. Before Create, the bold font follows it at
  // Create; afterwards call CreateBoldFont and send kHintListFonts.
  void SetListFont(const gdi::LogFont& font) { list_font_ = font; has_list_font_ = true; }
  // Runs the font dialog (command 42001).
  void OnFontCommand();

  const gdi::LogFont& list_font() const { return list_font_; }
  const gdi::LogFont& bold_font() const { return bold_font_; }
  QFont ListQFont() const { return gdi::LogFontToQFont(list_font_); }
  QFont BoldQFont() const { return gdi::LogFontToQFont(bold_font_); }

  CXListView* list_view() const { return view_; }
  CXListDoc* list_document() const { return document_.get(); }
  Menu* list_menu() const { return menu_; }

 protected:
  // Hides the window and gives the focus to the main window.
  bool OnClose() override;

 private:
  std::unique_ptr<CXListDoc> document_;
  CXListView* view_ = nullptr;  // owned by the frame's widget tree
  Menu* menu_ = nullptr;        // owned by the frame
  gdi::LogFont list_font_;
  gdi::LogFont bold_font_;
  bool has_list_font_ = false;
  bool has_bold_font_ = false;
};

// Builds a menu resource kept under a name (menus/<name>.txt) rather than a
// number; null when it is missing or malformed. `owner` owns the menu.
Menu* LoadNamedMenu(const std::string& name, QObject* owner);

}  // namespace tebin
