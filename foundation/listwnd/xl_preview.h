// The print preview of a list window: the pages as the printer would get
// them, zoom, and a print button that closes the preview and hands the
// print command (42002) back to the list view that opened it. Other windows
// preview through the same dialog with a paint function of their own.
#pragma once

#include <functional>

#include <QDialog>

class QPrinter;
class QPrintPreviewWidget;

namespace tebin {

class CXListView;

class CXLPreviewView : public QDialog {
 public:
  // `view` and `printer` must outlive the preview.
  CXLPreviewView(CXListView* view, QPrinter* printer);
  // `paint` draws the pages onto the printer it is given.
  CXLPreviewView(QWidget* parent, QPrinter* printer, std::function<void(QPrinter*)> paint);

  QPrintPreviewWidget* preview_widget() const { return preview_; }
  // The print button: closes the preview; the view then prints.
  void PressPrint();
  bool print_requested() const { return print_requested_; }

 private:
  QPrintPreviewWidget* preview_;
  bool print_requested_ = false;
};

}  // namespace tebin
