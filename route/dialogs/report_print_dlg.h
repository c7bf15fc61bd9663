// The itinerary's print dialog: the platform's print dialog, pages from 1
// with the last left open, and an "Opzioni..." button that chooses the
// print type through the options dialog (print mode: the type only).
#pragma once

#include <cstdint>
#include <functional>

class QPrinter;
class QWidget;

namespace tebin {

class CReportPrintDlg {
 public:
  // `print_type` is the report's; the "Opzioni..." button edits it.
  CReportPrintDlg(QPrinter* printer, int32_t* print_type, QWidget* parent = nullptr);

  // Stands in for the options dialog: edits the type, false on cancel.
  std::function<bool(int32_t* type, QWidget* parent)> options_dialog;

  // IDOK when the user chose to print.
  int DoModal();
  // The "Opzioni..." button: on OK only the print type is taken back.
  void OnOptions(QWidget* dialog);

 private:
  QPrinter* printer_;
  int32_t* print_type_;
  QWidget* parent_;
};

}  // namespace tebin
