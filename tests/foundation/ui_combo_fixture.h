// Vocabulary of the combo box tests: a parent window that records what the
// box tells it, a box over a vector of names that counts the texts it is
// asked for, and 100,000 generated street-like names sorted by CompareNames.
#pragma once

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/support/qt_test_app.h"
#include "tebin/ui/window.h"
#include "foundation/ui/xcombo_box.h"
#include "foundation/ui/xcombo_list.h"
#include "foundation/util/compare_names.h"
#include "tebin/res/control_ids.h"

namespace tebin::testing {

// "<Syl><syl> <syl><syl>" from 18 two-letter syllables (one of them
// accented), made in collation order: with the syllables sorted, the names
// come out sorted as they are made.
inline const std::vector<std::string>& GeneratedNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> syllables = {"ba", "co", "de", "fi", "gu", "la", "me", "ni", "po",
                                          "r\xF9", "sa", "te", "vi", "zo", "ma", "ro", "li", "ca"};
    std::sort(syllables.begin(), syllables.end(),
              [](const std::string& a, const std::string& b) { return CompareNames(a, b) < 0; });
    std::vector<std::string> out;
    out.reserve(100000);
    for (int i = 0; out.size() < 100000; ++i) {
      std::string s = syllables[(i / 5832) % 18] + syllables[(i / 324) % 18] + " " + syllables[(i / 18) % 18] +
                      syllables[i % 18];
      s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
      out.push_back(std::move(s));
    }
    return out;
  }();
  return names;
}

// The first name equal to or beginning with `typed`, by a plain scan.
inline int FirstMatchByScan(const std::vector<std::string>& names, const std::string& typed) {
  for (size_t i = 0; i < names.size(); ++i) {
    const int c = CompareNames(names[i], typed);
    if (c == 0 || c == 2) return static_cast<int>(i);
  }
  return -1;
}

class NameCombo : public XComboBox {
 public:
  explicit NameCombo(const std::vector<std::string>* names) : names_(names) {}

  std::string GetItemText(int index, ComboColor* colors) override {
    (colors ? painted : asked).push_back(index);
    return (*names_)[static_cast<size_t>(index)];
  }

  void set_names(const std::vector<std::string>* names) { names_ = names; }

  std::vector<int> asked;    // indexes asked for without colours (searches, text copies)
  std::vector<int> painted;  // indexes asked for with colours (painting)

 private:
  const std::vector<std::string>* names_;
};

// A dialog-like parent that records the notifications and keys it receives.
class RecordingParent : public Window {
 public:
  struct Event {
    uint32_t message;
    WPARAM wparam;
    LPARAM lparam;
  };

  RecordingParent() {
    for (uint32_t m = XCN_CLOSEUP; m <= XCN_DROPDOWN; ++m) {
      OnMessage(m, [this, m](WPARAM w, LPARAM l) -> LRESULT {
        events.push_back({m, w, l});
        return 0;
      });
    }
    for (uint32_t m : {uint32_t{WM_KEYDOWN}, uint32_t{WM_LBUTTONDOWN}, uint32_t{WM_LBUTTONUP}}) {
      OnMessage(m, [this, m](WPARAM w, LPARAM l) -> LRESULT {
        events.push_back({m, w, l});
        return 0;
      });
    }
  }

  // The XCN_* notifications received so far, in order.
  std::vector<uint32_t> Notifications() const {
    std::vector<uint32_t> out;
    for (const Event& e : events) {
      if (e.message >= XCN_CLOSEUP && e.message <= XCN_DROPDOWN) out.push_back(e.message);
    }
    return out;
  }
  std::vector<Event> Received(uint32_t message) const {
    std::vector<Event> out;
    for (const Event& e : events) {
      if (e.message == message) out.push_back(e);
    }
    return out;
  }
  void Clear() { events.clear(); }

  std::vector<Event> events;
};

// A font whose line height is not a multiple of 10, so that the scroll
// bar's units cannot hold a row offset exactly.
inline QFont OddHeightFont() {
  QFont font;
  for (int pixels = 11; pixels < 40; ++pixels) {
    font.setPixelSize(pixels);
    const int h = QFontMetrics(font).height();
    if (h % 10 != 0 && h > 10) return font;
  }
  return font;
}

// A parent window holding one box (id 3203) and, after it in the tab order,
// a plain edit; the parent is shown and active, the box has the focus.
class ComboTest : public ::testing::Test {
 protected:
  static constexpr int kBoxId = res::kCtlNameBox;

  void SetUp() override {
    EnsureTestApplication();
    parent_ = std::make_unique<RecordingParent>();
    parent_->setFont(OddHeightFont());
    parent_->setGeometry(100, 60, 420, 420);
  }
  void TearDown() override { parent_.reset(); }

  int RowHeight() const { return QFontMetrics(parent_->font()).height(); }
  // The box's top line height for the parent's font.
  int TopHeight() const { return RowHeight() + 2 + 6; }
  // A box rectangle whose list client area is `rows` rows plus `extra` pixels.
  QRect RectForRows(int rows, int extra = 0, int y = 10) const {
    return QRect(10, y, 220, TopHeight() - 1 + 2 + rows * RowHeight() + extra);
  }

  NameCombo* MakeCombo(const std::vector<std::string>* names, QRect rect, bool drop_down = true) {
    combo_ = new NameCombo(names);
    combo_->DropDown = drop_down ? 1 : 0;
    created_ = combo_->Create(rect, parent_.get(), kBoxId);
    combo_->SetCount(static_cast<int>(names->size()));
    next_ = new QLineEdit(parent_.get());
    next_->setGeometry(250, 10, 100, 20);
    parent_->show();
    parent_->activateWindow();
    window_active_ = QTest::qWaitForWindowActive(parent_.get());
    combo_->setFocus();
    parent_->Clear();
    combo_->asked.clear();
    combo_->painted.clear();
    return combo_;
  }

  void Key(Qt::Key key) { QTest::keyClick(combo_->edit(), key); }
  // A left click routed by the box (as it receives them while it holds the
  // mouse), at a point given in screen coordinates.
  void ClickAt(QPoint global) {
    const QPoint p = combo_->mapFromGlobal(global);
    combo_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.x(), p.y()));
    combo_->SendMessage(WM_LBUTTONUP, 0, MakeLParam(p.x(), p.y()));
  }
  // The screen point in the middle of list row `row` (counted from the top row).
  QPoint ListRowPoint(int row) const {
    const int rh = combo_->list()->row_height();
    return combo_->list()->mapToGlobal(QPoint(20, 1 + row * rh + rh / 2));
  }

  std::unique_ptr<RecordingParent> parent_;
  NameCombo* combo_ = nullptr;
  QLineEdit* next_ = nullptr;
  bool created_ = false;
  bool window_active_ = false;
};

}  // namespace tebin::testing
