// Finestra > Sovrapponi and Affianca: the map windows of the workspace
// cascaded or tiled, the icons in rows along its bottom.
#include "tebin/ui/window_arrangement.h"

#include <QMdiArea>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>
#include <cmath>

#include "tebin/ui/frame.h"

namespace tebin {

namespace {

// The icons in rows along the bottom of `area`, from its left, as the
// workspace lays them out; returns the top of their rows (below `area` when
// there are none).
int ArrangeIcons(const std::vector<ChildFrame*>& icons, const QRect& area) {
  int bottom = area.bottom() + 1;  // of the row being filled
  int x = area.left();
  int row_height = 0;
  for (ChildFrame* icon : icons) {
    const QSize size = icon->size();
    if (x > area.left() && x + size.width() > area.right() + 1) {
      bottom -= row_height;
      x = area.left();
      row_height = 0;
    }
    icon->move(x, bottom - size.height());
    x += size.width();
    row_height = std::max(row_height, size.height());
  }
  return bottom - row_height;
}

// The shown children that are not icons, to be arranged, and the icons,
// left as icons.
struct ShownChildren {
  std::vector<ChildFrame*> windows;
  std::vector<ChildFrame*> icons;
};

ShownChildren SortShown(const std::vector<ChildFrame*>& children) {
  ShownChildren shown;
  for (ChildFrame* child : children) {
    if (child->isHidden()) continue;
    (child->isMinimized() ? shown.icons : shown.windows).push_back(child);
  }
  return shown;
}

// The icons in their rows and the workspace above them, as it is once
// arranged: no window reaches past it, so that the scroll bars it may show
// now go.
QRect ArrangeIconsAndTakeTheRest(QMdiArea* mdi, const std::vector<ChildFrame*>& icons) {
  QRect area(QPoint(0, 0), mdi->contentsRect().size());
  area.setBottom(ArrangeIcons(icons, area) - 1);
  return area;
}

}  // namespace

void CascadeWindows(QMdiArea* mdi, const std::vector<ChildFrame*>& children, ChildFrame* active) {
  // (Qt's own cascade takes in the icons, and sizes each window by its size
  // hint, which for a map window is a title bar alone.)
  ShownChildren shown = SortShown(children);
  std::vector<ChildFrame*>& windows = shown.windows;
  const QRect area = ArrangeIconsAndTakeTheRest(mdi, shown.icons);
  if (windows.empty() || area.isEmpty()) return;
  // The active window goes last: in front, its title bar the lowest.
  const auto at = std::find(windows.begin(), windows.end(), active);
  const bool active_cascaded = at != windows.end();
  if (active_cascaded) std::rotate(at, at + 1, windows.end());
  // One title bar apart.
  QStyleOptionTitleBar option;
  option.initFrom(windows.front());
  const int step =
      std::max(windows.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, windows.front()), 16) + 4;
  const int n = static_cast<int>(windows.size());
  const QSize least = area.size() * 2 / 3;
  const QSize size(std::max(area.width() - step * (n - 1), least.width()),
                   std::max(area.height() - step * (n - 1), least.height()));
  // More windows than the steps that fit start again at the corner.
  const int places = 1 + std::max(0, std::min((area.width() - size.width()) / step, (area.height() - size.height()) / step));
  for (int i = 0; i < n; ++i) {
    ChildFrame* window = windows[static_cast<size_t>(i)];
    if (window->isMaximized()) window->showNormal();
    const int offset = (i % places) * step;
    window->setGeometry(QRect(area.topLeft() + QPoint(offset, offset), size.boundedTo(area.size())));
    window->raise();
  }
  if (active_cascaded) mdi->setActiveSubWindow(active);
}

void TileWindows(QMdiArea* mdi, const std::vector<ChildFrame*>& children, ChildFrame* active) {
  // (Qt's own tile takes in the icons, or covers them with the whole
  // workspace.)
  ShownChildren shown = SortShown(children);
  std::vector<ChildFrame*>& windows = shown.windows;
  const QRect area = ArrangeIconsAndTakeTheRest(mdi, shown.icons);
  if (windows.empty() || area.isEmpty()) return;
  if (auto at = std::find(windows.begin(), windows.end(), active); at != windows.end())
    std::rotate(windows.begin(), at, at + 1);
  // A grid of as many columns as rows or one more; the first columns hold a
  // window fewer where the windows do not fill it, each window taller.
  const int n = static_cast<int>(windows.size());
  const int columns = static_cast<int>(std::ceil(std::sqrt(n)));
  const int rows = (n + columns - 1) / columns;
  const int short_columns = columns * rows - n;
  size_t next = 0;
  for (int c = 0; c < columns; ++c) {
    const int left = area.left() + area.width() * c / columns;
    const int right = area.left() + area.width() * (c + 1) / columns;
    const int in_column = rows - (c < short_columns ? 1 : 0);
    for (int r = 0; r < in_column; ++r) {
      const int top = area.top() + area.height() * r / in_column;
      const int bottom = area.top() + area.height() * (r + 1) / in_column;
      ChildFrame* window = windows[next++];
      if (window->isMaximized()) window->showNormal();
      window->setGeometry(QRect(left, top, right - left, bottom - top));
    }
  }
}

}  // namespace tebin
