// Printing to paper, or where the system has no printer to a PDF file the
// user names. Every print path of the program goes through these steps:
//
//   QPrinter& printer = Application::instance()->printer();
//   PrintDialogRequest request{&printer, 1, pages, false, parent};
//   if (!ChoosePrintTarget(request)) return;  // cancelled: nothing said
//   PrintSession session(printer);
//   if (!session.Begin()) return;             // the user was told what failed
//   ... draw page 1 on session.painter(), printer.newPage(), draw page 2 ...
//   if (!session.End()) return;               // the user was told what failed
//
//   RunPrintPreview(printer, parent, [&](QPrinter* p) { ...draws every page on p... });
//
// The page setup (RunPageSetupDialog) works on a PDF printer as well.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QPainter>

#include "tebin/core/env.h"
#include "tebin/ui/common_dialogs.h"

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace tebin {

// True when the system knows at least one printer.
bool SystemHasPrinter();

// Where the pages go: the print dialog (printer or PDF file, copies, pages
// from request.min_page to request.max_page); a PDF printer left without a
// file asks for one. False when the user cancelled.
bool ChoosePrintTarget(PrintDialogRequest& request);

// Points `printer` at a PDF file the user chooses, asking before an
// existing file is replaced; false when cancelled.
bool ChoosePdfFile(QPrinter& printer, QWidget* parent);

// After a print dialog ended with OK: a PDF printer that its "print to
// file" left without a file asks for one. False when that was cancelled.
bool CompletePrintTarget(QPrinter& printer, QWidget* parent);

// A file name the person chose to print to: false, after the print file
// message, when something other than a regular file stands there (nothing
// is opened to find out); a file already there is replaced only when the
// person says so.
bool ConfirmPrintFileName(const std::string& path);

// One print job on a paged device, from the painter's begin to its end.
// A printer that writes a file (a PDF file, or a printer's "print to file")
// writes it to a scratch file of this job alone in the person's private
// folder (PrivateWorkFolder; made anew, open to its owner alone, never
// through a link), never in the target's folder, where another account
// could put a link at its name before the printer opens it; only a whole
// file then replaces the one named (through Env::ReplaceFileContents, so an
// earlier file of that name stays until then), the scratch file is
// removed, and the printer keeps the name the user chose. A target that is not a
// regular file is refused before anything opens it. A failure of any step
// is told to the user, naming the file or printer, and leaves nothing of
// the job behind. A preview's pages and a device that is not a printer are
// painted as they are, without a message.
class PrintSession {
 public:
  explicit PrintSession(QPagedPaintDevice& device);
  // A job begun and not ended is abandoned: nothing of it is kept.
  ~PrintSession();
  PrintSession(const PrintSession&) = delete;
  PrintSession& operator=(const PrintSession&) = delete;

  // Starts painting; false when it cannot start (the user was told).
  bool Begin();
  // REQUIRES: Begin() returned true, and End() was not called.
  QPainter& painter() { return painter_; }
  // Ends painting and puts the file in place; false when the pages did not
  // reach their file or printer whole (the user was told).
  bool End();

 private:
  // Ends painting and removes the scratch file; the printer gets its
  // file name back.
  void Abandon();
  // Removes the scratch file by its name while that name is still the
  // file this job made.
  void RemoveScratch();
  // The file that could not be written, or else the printer that could
  // not begin or end the job.
  void Tell(bool at_begin) const;

  QPagedPaintDevice& device_;
  QPrinter* printer_;        // the device when it is a printer
  std::string target_;       // the file the user named, or empty
  std::unique_ptr<FileHandle> scratch_;  // where the pages go until they are whole
  std::string scratch_name_;             // its name, which the printer writes to
  bool begun_ = false;       // painting began and End() was not called
  QPainter painter_;
};

// True when `pdf` is a PDF file as Qt's writer ends it, every byte in its
// place: its trailer closes the file, and the cross-reference table it
// points at starts where the writer counted it would (a lost block of the
// file before it moves it, a lost end drops the trailer).
bool IsWholePdf(std::string_view pdf);

// Shows the pages `paint` draws, each page whole; its print button sends
// them through ChoosePrintTarget and `paint` again, its page setup button
// changes the paper and draws them anew.
void RunPrintPreview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint);

}  // namespace tebin
