// CAboutDlg: the about box (dialog 139). It shows the version, two lines the
// program keeps scrambled, the map set's descriptions ([Records] DigitalMap
// and DataBaseDesc) and two logos: the program's ("teblogo.bmp") over the
// whole frame 1675, and the map set's own ([Records] Logo2) fitted into 1676.
#pragma once

#include <string>

#include <QImage>
#include <QRect>
#include <QSize>

#include "tebin/ui/dialog.h"

namespace tebin {

// Where a logo of `picture` size goes in a frame of `frame` size (frame
// coordinates): a picture smaller than the frame in both directions keeps
// its size; otherwise a picture wider than tall takes the frame's width and
// any other its height, the other side scaled in proportion (cut to whole
// pixels). The picture is centred in each direction where it is smaller.
QRect FitLogo(QSize picture, QSize frame);

// An image file of the program (its folder first, then the resources'
// bitmaps); a null image when missing or unreadable.
QImage LoadProgramImage(const std::string& name);

class CAboutDlg : public Dialog {
 public:
  // `map_set_path`: the current map set, or " " when none is open.
  explicit CAboutDlg(std::string map_set_path, QWidget* parent = nullptr);

  const std::string& map_description() const { return map_description_; }
  const std::string& database_description() const { return database_description_; }
  const std::string& second_logo_name() const { return second_logo_name_; }
  const QImage& main_logo() const { return main_logo_; }
  const QImage& second_logo() const { return second_logo_; }

  // The two scrambled lines in the interface's language, read back.
  static std::string UnscrambledLine(int index);

 protected:
  bool OnInitDialog() override;
  void OnPaint(QPainter& painter) override;

 private:
  std::string version_;
  std::string map_set_path_;
  std::string map_description_;
  std::string database_description_;
  std::string second_logo_name_;
  QImage main_logo_;
  QImage second_logo_;
};

}  // namespace tebin
