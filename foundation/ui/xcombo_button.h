// The bitmap button that drops a combo box's list down: four pictures
// (normal, pressed, focused, disabled), the chosen one stretched over the
// whole button.
#pragma once

#include <array>
#include <string_view>

#include <QAbstractButton>
#include <QImage>

namespace tebin {

// Names of the combo box's drop button pictures in the shared resources.
inline constexpr char kComboButtonUp[] = "XCB_B_UP";
inline constexpr char kComboButtonDown[] = "XCB_B_DN";
inline constexpr char kComboButtonDisabled[] = "XCB_B_DS";

// A button picture by resource name, its 3D greys mapped to the current
// button colours. The three combo button pictures are drawn here when the
// resource folder has no file for them. Null when missing.
QImage LoadButtonBitmap(std::string_view name);

class XComboButton : public QAbstractButton {
 public:
  enum Picture { kNormal = 0, kPressed = 1, kFocused = 2, kDisabled = 3 };

  explicit XComboButton(QWidget* parent = nullptr);

  // Replaces the four pictures; an empty name loads none for that state.
  // False when the first picture is missing, or (after loading the rest)
  // when any later named one is missing.
  bool LoadBitmaps(std::string_view normal, std::string_view pressed = {},
                   std::string_view focused = {}, std::string_view disabled = {});

  const QImage& bitmap(Picture which) const { return bitmaps_[which]; }
  // The picture a paint shows now.
  const QImage& CurrentBitmap() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::array<QImage, 4> bitmaps_;
};

}  // namespace tebin
