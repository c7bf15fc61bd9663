// The enlarged picture of an element: a borderless window over the whole
// screen, the picture fitted and centred over a black hatch. Any key or a
// left click closes it.
#pragma once

#include <string>

#include <QWidget>

namespace tebin {

class CatalogUiHost;

class CPicturePopup : public QWidget {
 public:
  // `host` draws the picture and must outlive the window; `owner` keeps it
  // in front of its own window (a modal dialog's popup takes input).
  CPicturePopup(CatalogUiHost* host, const std::string& path, QWidget* owner);

  // Opens the window maximised; it deletes itself when closed.
  static CPicturePopup* Show(CatalogUiHost* host, const std::string& path, QWidget* owner);

  const std::string& path() const { return path_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  CatalogUiHost* host_;
  std::string path_;
};

}  // namespace tebin
