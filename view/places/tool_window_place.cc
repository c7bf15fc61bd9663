#include "view/places/tool_window_place.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QWindow>

#include "tebin/ui/dialog.h"
#include "tebin/ui/resources.h"

namespace tebin {

void PlaceAtTemplatePoint(Dialog* dialog) {
  const DialogTemplate* t = dialog->dialog_template();
  QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
  if (t == nullptr || !t->has_rect || owner == nullptr) return;
  // A template's point counts from the owner's client area: in the main
  // window, the workspace below its menus and bars.
  QWidget* area = owner;
  if (auto* main = qobject_cast<QMainWindow*>(owner); main != nullptr && main->centralWidget() != nullptr)
    area = main->centralWidget();
  QPoint at = area->mapToGlobal(QPoint(0, 0)) + DialogUnitsToPixels(QRect(t->x, t->y, 1, 1), dialog->font()).topLeft();
  const QSize size = dialog->size().expandedTo(dialog->sizeHint());
  // The windows laid out here are wider than their templates: one would
  // cover the other's controls. The later one goes on to the right.
  for (bool moved = true; moved;) {
    moved = false;
    for (QWidget* other : QApplication::topLevelWidgets()) {
      const QRect taken = other->frameGeometry();
      if (other == dialog || !other->isVisible() || other->parentWidget() == nullptr ||
          other->parentWidget()->window() != owner || other->windowType() == Qt::Popup ||
          !taken.intersects(QRect(at, size)) || taken.right() + 1 <= at.x())
        continue;
      at.setX(taken.right() + 1);
      moved = true;
    }
  }
  if (QScreen* screen = owner->screen()) {
    const QRect free = screen->availableGeometry();
    at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() + 1 - size.height())));
  }
  dialog->move(at);
}

namespace {

QMargins FrameOf(const QWidget* window) {
  return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
}

// Fits a window put back before the window manager framed it once more when
// it has its frame: pulled on by its inside alone, its title bar could stand
// above the screen's top.
class FitWhenFramed : public QObject {
 public:
  static constexpr const char* kName = "fit-when-framed";
  explicit FitWhenFramed(QWidget* window) : QObject(window) {
    setObjectName(QLatin1String(kName));
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = static_cast<QWidget*>(watched);
    // A frame that leaves the inside where it was moves nothing: the first
    // paint comes after the frame.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Paint) && !FrameOf(window).isNull()) {
      window->removeEventFilter(this);
      deleteLater();
      PutBackOnScreen(window, window->geometry());
    }
    return false;
  }
};

}  // namespace

void PutBackOnScreen(QWidget* window, const QRect& stored) {
  // At the size the window can take: a fixed one wins over the stored one.
  const QRect inside(stored.topLeft(), stored.size().expandedTo(window->minimumSize()).boundedTo(window->maximumSize()));
  const QMargins frame = FrameOf(window);
  if (frame.isNull() &&
      window->findChild<QObject*>(QLatin1String(FitWhenFramed::kName), Qt::FindDirectChildrenOnly) == nullptr)
    new FitWhenFramed(window);
  const QRect whole = inside.marginsAdded(frame);
  const QScreen* nearest = nullptr;
  int64_t nearest_distance = std::numeric_limits<int64_t>::max();
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect free = screen->availableGeometry();
    if (free.contains(whole)) {
      window->setGeometry(inside);
      return;
    }
    const QPoint c = whole.center();
    const int64_t dx = std::max({free.left() - c.x(), 0, c.x() - free.right()});
    const int64_t dy = std::max({free.top() - c.y(), 0, c.y() - free.bottom()});
    if (dx * dx + dy * dy < nearest_distance) {
      nearest_distance = dx * dx + dy * dy;
      nearest = screen;
    }
  }
  if (nearest == nullptr) {
    window->setGeometry(inside);
    return;
  }
  const QRect free = nearest->availableGeometry();
  QRect r = whole;
  r.setSize(r.size().boundedTo(free.size()));
  r.moveLeft(std::clamp(r.left(), free.left(), free.right() + 1 - r.width()));
  r.moveTop(std::clamp(r.top(), free.top(), free.bottom() + 1 - r.height()));
  window->setGeometry(r.marginsRemoved(frame));
}

}  // namespace tebin
