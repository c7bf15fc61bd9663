// Three small dialogs of the map view: the point dialog (a longitude and a
// latitude), the position window (the mouse position while it moves over a
// map view) and the map text dialog (the text of the map-image text tool).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

// Template 118: "longitudine:" 1013 and "latitudine:" 1014.
class CPointDlg : public Dialog {
 public:
  enum : int { kTemplate = res::kDlgPoint, kLongitude = res::kCtlPointLongitudeEdit, kLatitude = res::kCtlPointLatitudeEdit };
  explicit CPointDlg(QWidget* parent = nullptr) : Dialog(kTemplate, parent) {}

  int32_t lon = 0;
  int32_t lat = 0;

  // An angle text with its own sign: "+" or "-" first, then the angle.
  static int32_t ParseSignedAngle(std::string_view text);
  // Whether `text` is such an angle as typed: one sign or none, then
  // degrees.minutes.seconds.thousandths, at most `max_degrees` degrees.
  static bool IsSignedAngle(std::string_view text, int max_degrees);

 protected:
  void OnOK() override;
};

// Template 104, modeless, one for all map views.
class CPositionDlg : public Dialog {
 public:
  enum : int { kTemplate = res::kDlgPosition, kLon = res::kCtlPositionLonLabel, kLat = res::kCtlPositionLatLabel, kX = res::kCtlPositionX, kY = res::kCtlYLabel };
  explicit CPositionDlg(QWidget* parent = nullptr) : Dialog(kTemplate, parent) {}

  // Creates the window; `created` tells whether it exists.
  void Open(QWidget* parent);
  // After a language switch: built again in the language in force, where it
  // was and shown or hidden as it was.
  void Recreate();
  // The texts the view writes while the mouse moves.
  void ShowPosition(const std::string& lon, const std::string& lat, int32_t x, int32_t y);

  int shown = 1;
  int created = 0;
  // The window's place, kept for the view's settings.
  int left = 0, top = 0, width = 0, height = 0;

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void RecordPlace();
};

// Template 192: edit 1489 and "ok". Every change of the text goes to the
// preview, "ok" to the writer; both get the clicked window point.
class CMapTextDlg : public Dialog {
 public:
  enum : int { kTemplate = res::kDlgMapText, kText = res::kCtlMapTextEdit, kMaxText = 199 };
  using TextSink = std::function<void(int x, int y, const std::string& text)>;
  CMapTextDlg(QWidget* parent, int x, int y, TextSink preview, TextSink write)
      : Dialog(kTemplate, parent), x_(x), y_(y), preview_(std::move(preview)), write_(std::move(write)) {}

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::string Text() const;
  int x_, y_;
  TextSink preview_;
  TextSink write_;
};

}  // namespace tebin
