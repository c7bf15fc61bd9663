// The lateral bar's Scala box on the sample sets: it follows the view's
// scale as the view zooms, a scale chosen in it zooms the view without the
// zoom dialog, and a set shows its own scales and scale, not the previous
// set's, also when the set shown before is closed.
#include <algorithm>
#include <string>

#include <QApplication>
#include <QComboBox>

#include "app/current_objects.h"
#include "app/frame_lateral_topic.h"
#include "app/lateral_bar.h"
#include "app/main_frame.h"
#include "tests/app/route_app_fixture.h"
#include "tests/app/settle.h"

namespace tebin {
namespace {

class LateralScaleTest : public testing::RouteAppFixture {
 protected:
  QComboBox* ScaleBox() {
    app_->main_window()->lateral().Show();
    QApplication::processEvents();
    CLateralBar* bar = app_->main_window()->lateral().bar();
    EXPECT_NE(bar, nullptr);
    return bar ? bar->ItemAs<QComboBox>(CLateralBar::kScaleBox) : nullptr;
  }
  // Liechtenstein with the lateral bar shown, zoomed in from its opening
  // scale, then Monaco opened and made active: two sets at different
  // scales. Returns the Scala box.
  QComboBox* OpenTwoSets(CKestrinDoc** vaduz, CKestrinDoc** monaco) {
    *vaduz = Open("liechtenstein");
    QComboBox* box = ScaleBox();
    CKestrinView* view = ViewOf(*vaduz);
    view->ZoomAt(view->viewport().zoom() / 2, view->viewport().client_width() / 2,
                 view->viewport().client_height() / 2, false);
    *monaco = Open("monaco");
    Activate(*monaco);
    return box;
  }
  static std::string Dotted(double zoom) {
    std::string digits = std::to_string(static_cast<long>(zoom));
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), 1, '.');
    return digits;
  }
};

TEST_F(LateralScaleTest, TheBoxFollowsTheZoomAndSetsIt) {
  CKestrinDoc* doc = Open("liechtenstein");
  QComboBox* box = ScaleBox();
  ASSERT_NE(box, nullptr);
  CKestrinView* view = ViewOf(doc);
  EXPECT_EQ(box->currentText().toStdString(), Dotted(view->viewport().zoom()));

  // The view zoomed in: the box follows.
  const double before = view->viewport().zoom();
  view->ZoomAt(before / 2, view->viewport().client_width() / 2, view->viewport().client_height() / 2, false);
  const double zoomed = view->viewport().zoom();
  ASSERT_NE(zoomed, before);
  EXPECT_EQ(box->currentText().toStdString(), Dotted(zoomed));

  // A scale chosen in the box: the view takes it.
  const int pick = box->count() > 1 ? box->count() - 1 : 0;
  ASSERT_GE(box->count(), 1);
  box->setCurrentIndex(pick);
  Q_EMIT box->activated(pick);
  QApplication::processEvents();
  std::string wanted = box->itemText(pick).toStdString();
  std::erase(wanted, '.');
  while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
  const double chosen = std::stod(wanted);
  const double expected = std::clamp(chosen, view->min_scale(), view->max_scale());
  EXPECT_DOUBLE_EQ(view->viewport().zoom(), expected);
  EXPECT_EQ(box->currentText().toStdString(), Dotted(view->viewport().zoom()));
}

TEST_F(LateralScaleTest, ASetShowsItsOwnScaleNotThePreviousSets) {
  CKestrinDoc *vaduz = nullptr, *monaco = nullptr;
  QComboBox* box = OpenTwoSets(&vaduz, &monaco);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->currentText().toStdString(), Dotted(ViewOf(monaco)->viewport().zoom()));
  Activate(vaduz);
  EXPECT_EQ(box->currentText().toStdString(), Dotted(ViewOf(vaduz)->viewport().zoom()));
}

// Closing the active set's window activates the other set's: the box
// shows that view's scale, not the closed one's.
TEST_F(LateralScaleTest, AfterASetIsClosedTheBoxShowsTheActiveViewsScale) {
  CKestrinDoc *vaduz = nullptr, *monaco = nullptr;
  QComboBox* box = OpenTwoSets(&vaduz, &monaco);
  ASSERT_NE(box, nullptr);
  const std::string kept = Dotted(ViewOf(vaduz)->viewport().zoom());
  ASSERT_NE(box->currentText().toStdString(), kept) << "the two sets show different scales";

  FrameOf(monaco)->close();
  testing::Settle();
  ASSERT_EQ(GetCurrentDocData(), &vaduz->data());
  EXPECT_EQ(box->currentText().toStdString(), kept);
}

}  // namespace
}  // namespace tebin
