// Printing to paper, or where the system has no printer to a PDF file the
// user names. Every print path of the program goes through these steps:
//
//   QPrinter& printer = Application::instance()->printer();
//   PrintDialogRequest request{&printer, 1, pages, false, parent};
//   if (!ChoosePrintTarget(request)) return;      // cancelled: nothing said
//   QPainter painter;
//   if (!BeginPrinting(painter, printer)) return;  // the user was told what failed
//   ... draw page 1, printer.newPage(), draw page 2 ...
//
//   RunPrintPreview(printer, parent, [&](QPrinter* p) { ...draws every page on p... });
//
// The page setup (RunPageSetupDialog) works on a PDF printer as well.
#pragma once

#include <functional>

#include "tebin/ui/common_dialogs.h"

class QPainter;
class QPrinter;
class QWidget;

namespace tebin {

// True when the system knows at least one printer.
bool SystemHasPrinter();

// Where the pages go: the print dialog (printer or PDF file, copies, pages
// from request.min_page to request.max_page); a PDF printer left without a
// file asks for one. False when the user cancelled.
bool ChoosePrintTarget(PrintDialogRequest& request);

// Points `printer` at a PDF file the user chooses; false when cancelled.
bool ChoosePdfFile(QPrinter& printer, QWidget* parent);

// Starts painting on `printer`. When it cannot start, tells the user what
// failed (the PDF file that cannot be written, or the printer) and returns
// false.
bool BeginPrinting(QPainter& painter, QPrinter& printer);

// Shows the pages `paint` draws, each page whole; its print button sends
// them through ChoosePrintTarget and `paint` again, its page setup button
// changes the paper and draws them anew.
void RunPrintPreview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint);

}  // namespace tebin
