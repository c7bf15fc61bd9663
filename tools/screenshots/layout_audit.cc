/*
 * Measures the controls of a window and returns one sentence for each layout fault found: cut
 * texts, controls too small, controls reaching outside their parent, overlaps, and a window larger
 * than the smallest screen. LayoutFaults checks the outer size, then Walk goes down through the
 * widgets that hold controls and passes each control to the text and size checks. They all append
 * to one list, where the faults inside a container come before those of the container itself. An
 * empty list means that none of these checks failed.
 */
#include "tools/screenshots/layout_audit.h"

#include <typeinfo>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>

#include "tebin/ui/controls.h"
#include "tebin/ui/dialog.h"
#include "tebin/ui/qt_text.h"

namespace tebin {
namespace {

// A dialog inside the window is named by its template, as in "page 2055"; other widgets by Qt
// class and control id, which is how a fault is traced back to its control.
std::string Name(const QWidget* w) {
  std::string name = w->metaObject()->className();
  if (auto* d = dynamic_cast<const Dialog*>(w)) return "page " + std::to_string(d->template_id());
  const int id = ControlId(w);
  return name + " " + std::to_string(id);
}

std::string Rect(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// Widgets without the id property, such as the inner parts Qt makes for a control, are not checked
// themselves, though Walk may still go down into them.
bool IsControl(const QWidget* w) { return w->property("tebin_control_id").isValid() || dynamic_cast<const Dialog*>(w); }

// Widgets whose children are controls of the same window, rather than the
// parts of one control.
bool HoldsControls(const QWidget* w) {
  // A plain QWidget holds controls (a placeholder, a page holder); a control
  // class made in code has parts of its own, with ids of their own.
  return qobject_cast<const QGroupBox*>(w) || dynamic_cast<const Dialog*>(w) || typeid(*w) == typeid(QWidget);
}

std::string Quoted(const QString& text) { return '"' + text.toStdString() + '"'; }

// How many pixels the control's text lacks; 0 when it shows whole.
void TextFaults(const QWidget* w, std::vector<std::string>* faults) {
  const QFontMetrics fm = w->fontMetrics();
  auto lacks = [&](const QString& text, int need, int have) {
    // One pixel is let pass: with 80 px of room a text of 81 px is accepted and one of 82 px is
    // reported.
    if (need > have + 1)
      faults->push_back(Name(w) + " cuts " + Quoted(text) + " (" + std::to_string(need) + " px wide, " +
                        std::to_string(have) + " px room)");
  };
  if (auto* label = qobject_cast<const QLabel*>(w)) {
    // Rich text and pictures are left out, since plain font metrics do not tell their size.
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText || !label->pixmap().isNull()) return;
    // QLabel treats "&" as a mnemonic only when it has a buddy; without one the character is drawn
    // and has to be counted.
    const QString shown = label->buddy() ? WithoutMnemonics(label->text()) : label->text();
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                     -label->margin());
    if (label->wordWrap()) {
      // A wrapped label can only run out of height. The height Qt asks for includes margins and
      // frame, so it is compared with the whole label and not with the room inside.
      const int need = label->heightForWidth(label->width());
      if (need > label->height() + 1)
        faults->push_back(Name(w) + " cuts " + Quoted(shown) + " (" + std::to_string(need) + " px high, " +
                          std::to_string(label->height()) + " px room)");
      return;
    }
    int widest = 0;
    const QStringList lines = shown.split('\n');
    for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(line));
    lacks(shown, widest, room.width());
    // Two pixels are let pass here: three lines at a spacing of 16 need 48 px, so 46 px of room is
    // accepted and 45 px is reported.
    const int high = static_cast<int>(lines.size()) * fm.lineSpacing();
    if (high > room.height() + 2)
      faults->push_back(Name(w) + " cuts " + Quoted(shown) + " (" + std::to_string(high) + " px high, " +
                        std::to_string(room.height()) + " px room)");
    return;
  }
  if (auto* push = qobject_cast<const QPushButton*>(w)) {
    // The caption with the style's margins and frame, as the style sizes a
    // button (without its least width for short captions).
    const QString text = WithoutMnemonics(push->text());
    if (!text.isEmpty()) lacks(text, ButtonCaptionWidth(push), w->width());
    return;
  }
  if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
    auto* b = static_cast<const QAbstractButton*>(w);
    // The size hint counts the box or circle and its gap as well as the caption.
    if (!b->text().isEmpty()) lacks(WithoutMnemonics(b->text()), b->sizeHint().width(), w->width());
    return;
  }
  if (auto* group = qobject_cast<const QGroupBox*>(w)) {
    const QString title = WithoutMnemonics(group->title());
    // A title 90 px wide needs 106 px, so with the pixel of tolerance a box of 105 px is accepted.
    if (!title.isEmpty()) lacks(title, fm.horizontalAdvance(title) + 16, w->width());
    return;
  }
  if (auto* combo = qobject_cast<const QComboBox*>(w)) {
    // Width kept for the arrow and the frame: with a scroll bar of 16 px, 28 px are added to the
    // text.
    const int arrow = w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w) + 12;
    // A list to choose from shows whichever item is chosen: each must fit.
    QString text = combo->currentText();
    if (!combo->isEditable()) {
      for (int i = 0; i < combo->count(); ++i)
        if (fm.horizontalAdvance(combo->itemText(i)) > fm.horizontalAdvance(text)) text = combo->itemText(i);
    }
    if (!text.isEmpty()) lacks(text, fm.horizontalAdvance(text) + arrow, w->width());
    return;
  }
  if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
    // What the user types may scroll; a value shown read-only must show whole.
    if (!edit->isReadOnly() || edit->echoMode() != QLineEdit::Normal || edit->text().isEmpty()) return;
    lacks(edit->text(), fm.horizontalAdvance(edit->text()) + 8, w->width());
    return;
  }
  if (auto* tree = qobject_cast<const QTreeWidget*>(w)) {
    if (tree->isHeaderHidden() || tree->columnCount() < 2) return;
    const QHeaderView* header = tree->header();
    // The last column is left out: of three columns, 0 and 1 are measured.
    for (int column = 0; column + 1 < tree->columnCount(); ++column) {
      if (header->isSectionHidden(column)) continue;
      // QTreeView redeclares sizeHintForColumn as protected, so it is called through the base
      // class, where it is public; being virtual, the tree's own version still runs. The wider of
      // cells and heading decides.
      const int need = std::max(static_cast<const QAbstractItemView*>(tree)->sizeHintForColumn(column), header->sectionSizeHint(column));
      if (need > tree->columnWidth(column) + 1)
        faults->push_back(Name(w) + " column " + std::to_string(column) + " " +
                          Quoted(tree->headerItem()->text(column)) + " cuts its texts (" + std::to_string(need) +
                          " px wide, " + std::to_string(tree->columnWidth(column)) + " px room)");
    }
  }
}

// A control smaller than the least size it asks for, or a list or grid
// without room for one row.
void SizeFaults(const QWidget* w, std::vector<std::string>* faults) {
  // Containers are not measured here, because Walk checks the controls inside them one by one.
  if (dynamic_cast<const Dialog*>(w) || qobject_cast<const QGroupBox*>(w)) return;
  // A list's own least size is a guess; whether it shows a row is the test.
  const QSize least = qobject_cast<const QAbstractItemView*>(w) ? QSize() : w->minimumSizeHint();
  // The invalid size given to lists above makes this test pass over them. For the others one pixel
  // is let pass in each direction.
  if (least.isValid() && (w->height() + 1 < least.height() || w->width() + 1 < least.width()))
    faults->push_back(Name(w) + " is " + std::to_string(w->width()) + "x" + std::to_string(w->height()) +
                      ", less than the " + std::to_string(least.width()) + "x" + std::to_string(least.height()) +
                      " it needs");
  if (auto* view = qobject_cast<const QAbstractItemView*>(w)) {
    // An empty list is still expected to have room for one line of its font. When there are rows,
    // the first stands for the rest, and the taller of the two heights counts.
    const int row = std::max(view->fontMetrics().height(), view->model() && view->model()->rowCount() > 0
                                                               ? view->sizeHintForRow(0)
                                                               : 0);
    // The viewport leaves out headers and scroll bars, so this is the height really left for rows.
    if (view->viewport()->height() < row)
      faults->push_back(Name(w) + " shows no whole row (" + std::to_string(view->viewport()->height()) +
                        " px high, a row " + std::to_string(row) + ")");
  }
}

// What a tab control shows (its pages) lies in the area below its tabs.
bool PageUnderItsTabs(const QWidget* a, const QWidget* b) {
  // A page is a sibling of its tab control and lies over it, which would otherwise count as an
  // overlap. A widget that sticks out of the display area by more than a pixel gets no such
  // pardon.
  auto* tab = dynamic_cast<const TabControl*>(a);
  return tab && tab->DisplayArea().adjusted(-1, -1, 1, 1).contains(b->geometry());
}

// Geometry is relative to the parent, so controls are compared only with their parent's area and
// with siblings under the same parent. `window` stays the same through the recursion.
void Walk(const QWidget* parent, const QWidget* window, std::vector<std::string>* faults) {
  std::vector<const QWidget*> controls;
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    // isVisibleTo asks whether the widget would show if the window did, so hidden tab pages are
    // skipped even when the window itself is not on screen. Children that are windows of their own
    // are skipped too.
    if (!w || w->isWindow() || !w->isVisibleTo(window)) continue;
    if (IsControl(w)) controls.push_back(w);
    // Asked apart from IsControl, since a widget can be both: a group box with an id is checked
    // and also walked into, while a plain holder without one is only walked into.
    if (HoldsControls(w)) Walk(w, window, faults);
  }
  const QRect room = parent->rect().adjusted(-1, -1, 1, 1);
  for (size_t i = 0; i < controls.size(); ++i) {
    const QWidget* a = controls[i];
    if (!room.contains(a->geometry()))
      faults->push_back(Name(a) + " at " + Rect(a->geometry()) + " reaches outside " +
                        (parent == window ? std::string("the window") : Name(parent)) + " (" +
                        Rect(parent->rect()) + ")");
    TextFaults(a, faults);
    SizeFaults(a, faults);
    // Starting after i reports each pair once.
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const QWidget* b = controls[j];
      // A group box is drawn around its siblings, so lying over them is its normal place.
      if (qobject_cast<const QGroupBox*>(a) || qobject_cast<const QGroupBox*>(b)) continue;
      if (PageUnderItsTabs(a, b) || PageUnderItsTabs(b, a)) continue;
      const QRect common = a->geometry().intersected(b->geometry());
      // Neighbours may share a border: a control 75 px wide at x 0 and another at x 74 have one
      // column in common and pass, while at x 73 they share two and are reported if they also
      // share more than one row.
      if (common.width() > 1 && common.height() > 1)
        faults->push_back(Name(a) + " at " + Rect(a->geometry()) + " overlaps " + Name(b) + " at " +
                          Rect(b->geometry()));
    }
  }
}

}  // namespace

std::vector<std::string> LayoutFaults(const QWidget* window) {
  std::vector<std::string> faults;
  // The frame geometry includes the title bar and borders, which take up screen room too.
  const QSize size = window->frameGeometry().size();
  if (size.width() > kSmallestScreen.width() || size.height() > kSmallestScreen.height())
    faults.push_back("the window is " + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                     ", larger than a " + std::to_string(kSmallestScreen.width()) + "x" +
                     std::to_string(kSmallestScreen.height()) + " screen");
  Walk(window, window, &faults);
  return faults;
}

}  // namespace tebin
