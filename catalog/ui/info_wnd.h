// "Informazioni": a scrollable window that lists the lines of a text file
// (the result of the last import). Closing it hides it.
#pragma once

#include <string>
#include <vector>

#include "tebin/ui/window.h"

namespace tebin {

class CInfoWnd : public Window {
 public:
  static constexpr int kLinePitch = 16;

  explicit CInfoWnd(QWidget* owner = nullptr);

  // Sets up the hidden frame owned by `owner` (at (400, 200) to (800, 450)).
  static CInfoWnd* CreateFrame(QWidget* owner);

  void Clear();
  // Appends the file's lines; false (no lines) when it cannot be opened. A
  // read error mid-file says so and keeps the lines read.
  bool LoadFile(const std::string& path);
  void UpdateScrollRanges();

  const std::vector<std::string>& lines() const { return lines_; }
  int max_width() const { return max_width_; }

  // The position a scroll action leads to, kept within 0 and `range`.
  static int VerticalTarget(int code, int thumb, int position, int range);
  static int HorizontalTarget(int code, int thumb, int position, int range);

 protected:
  void OnPaint(QPainter& painter, const QRect& dirty) override;
  void OnHScroll(int code, int position, QWidget* bar) override;
  void OnVScroll(int code, int position, QWidget* bar) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ScrollTo(int bar, int target);

  std::vector<std::string> lines_;
  int max_width_ = 0;
};

}  // namespace tebin
