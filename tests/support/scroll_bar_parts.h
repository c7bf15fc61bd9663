#ifndef TEBIN_TESTS_SUPPORT_SCROLL_BAR_PARTS_H_
#define TEBIN_TESTS_SUPPORT_SCROLL_BAR_PARTS_H_

#include <QRect>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

namespace tebin::testing {

// Where the style draws a part of a scroll bar (its thumb, groove, arrows)
// at the bar's present values.
inline QRect ScrollBarPartRect(QScrollBar* bar, QStyle::SubControl part) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

}  // namespace tebin::testing

#endif  // TEBIN_TESTS_SUPPORT_SCROLL_BAR_PARTS_H_
