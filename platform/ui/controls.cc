/*
 * Builds the Qt widgets of a dialog from their templates and gives the rest of the program one way
 * to find, read and write them whatever their Qt class. CreateControl looks the template's kind up
 * in a shared map of factories, lets the factory build the widget and stamps the template's id on
 * it as a dynamic property, which FindControl later searches for down the widget tree. A control
 * that replaces a template's placeholder goes through TakePlaceholder first and
 * PlaceholderSlot::Put afterwards. The window text functions try the known widget classes in turn.
 * TabControl and SpinButton are compound widgets that keep their own state and tell changes made
 * by the user from those the program makes.
 */
#include "tebin/ui/controls.h"
#include "tebin/ui/qt_path.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QScreen>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <map>

#include "tebin/ui/qt_text.h"
#include "tebin/ui/window.h"

namespace tebin {
namespace {

// Both names are keys of Qt dynamic properties, so the values live and die with their widget and
// no table has to follow its deletion.
constexpr char kIdProperty[] = "tebin_control_id";
constexpr char kDecimalsProperty[] = "tebin_decimals";

// The map is built at the first call, so a registration that runs during static initialisation
// finds it ready.
std::map<std::string, ControlFactory>& Factories() {
  static std::map<std::string, ControlFactory> factories;
  return factories;
}

// "center" wins over "right" when a template has both. "top" must clear the vertical bits first,
// or the result would hold AlignVCenter and AlignTop together.
Qt::Alignment TextAlignment(const ControlTemplate& c) {
  Qt::Alignment a = Qt::AlignVCenter;
  if (c.Has("center")) a |= Qt::AlignHCenter;
  else if (c.Has("right")) a |= Qt::AlignRight;
  else a |= Qt::AlignLeft;
  if (c.Has("top")) a = (a & ~Qt::AlignVertical_Mask) | Qt::AlignTop;
  return a;
}

// An "hline" returns early as a bare QFrame, so its text, image and frame options have no effect,
// and text set on it later goes to its window title.
QWidget* MakeStatic(const ControlTemplate& c, QWidget* parent) {
  if (c.Has("hline")) {
    // A sunken line across its cell, as thin as its two edges.
    auto* line = new QFrame(parent);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    return line;
  }
  auto* label = new QLabel(parent);
  label->setText(ToQString(c.text));
  label->setAlignment(TextAlignment(c));
  // "wrap" always wraps. Without it, a text wraps when it holds a line break and neither "nowrap"
  // nor "simple" is given: "a\nb" wraps, "a b" does not.
  label->setWordWrap(c.Has("wrap") ||
                     (!c.Has("nowrap") && !c.Has("simple") && c.text.find('\n') != std::string::npos));
  if (c.Has("frame") || c.Has("sunken") || c.Has("etched")) {
    label->setFrameStyle(c.Has("etched") ? QFrame::Box | QFrame::Sunken
                                         : QFrame::Panel | QFrame::Sunken);
  }
  const std::string image = c.Value("image");
  // A pixmap replaces a label's text, so it is set only when the picture loads; otherwise the text
  // stays as it was.
  if (!image.empty()) {
    QImage picture = CurrentResources().Bitmap(image);
    if (!picture.isNull()) label->setPixmap(QPixmap::fromImage(picture));
  }
  return label;
}

// A digits-only edit: typed characters other than digits are dropped, as
// they are typed; editing keys, shortcuts and text the program sets pass.
class DigitKeysOnly : public QObject {
 public:
  using QObject::QObject;
  // Returning true swallows the event before the edit sees it. Shift is not among the excluded
  // modifiers, so a shifted letter is still dropped, while Ctrl+V passes and its text is filtered
  // by the textEdited handler in MakeEdit.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && TypesNonDigit(key->text()))
        return true;
    } else if (event->type() == QEvent::InputMethod) {
      if (TypesNonDigit(static_cast<QInputMethodEvent*>(event)->commitString())) return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // Only printable characters count, so Backspace and Enter, whose text is a control character,
  // pass, as do arrow keys, whose text is empty. One wrong character condemns the whole text: an
  // input method that commits "12a" enters nothing.
  static bool TypesNonDigit(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.isPrint() && !(ch >= u'0' && ch <= u'9'); });
  }
};

// The multiline branch returns early, so "password", "digits", "limit", "number" and "real" act on
// single-line edits only.
QWidget* MakeEdit(const ControlTemplate& c, QWidget* parent) {
  if (c.Has("multiline")) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setPlainText(ToQString(c.text));
    edit->setReadOnly(c.Has("readonly"));
    if (!c.Has("vscroll")) edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return edit;
  }
  auto* edit = new QLineEdit(parent);
  edit->setText(ToQString(c.text));
  edit->setReadOnly(c.Has("readonly"));
  if (c.Has("password")) edit->setEchoMode(QLineEdit::Password);
  if (c.Has("digits")) {
    // The edit is the filter's parent and deletes it.
    edit->installEventFilter(new DigitKeysOnly(edit));
    // What comes in otherwise (a paste, a drop, an insert) loses its other
    // characters too; text the program sets is not an edit and passes.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
      // The cursor moves back by one for each character dropped before it. With "1a2b" and the
      // cursor at 3, the "a" at index 1 lowers it to 2 and the "b" at index 3 does not count,
      // which leaves "12" with the cursor still after the 2.
      const int at = edit->cursorPosition();
      QString digits;
      int cursor = at;
      for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] >= u'0' && text[i] <= u'9')
          digits += text[i];
        else if (i < at)
          --cursor;
      }
      // A text of digits alone is left untouched, since setText would throw away the edit's undo
      // history. The setText below does not emit textEdited, so this handler does not call itself.
      if (digits == text) return;
      edit->setText(digits);
      edit->setCursorPosition(cursor);
      // setText clears the modified flag, yet the change came from the user, so the flag is set
      // again.
      edit->setModified(true);
    });
  }
  if (c.Has("center")) edit->setAlignment(Qt::AlignHCenter);
  else if (c.Has("right")) edit->setAlignment(Qt::AlignRight);
  // A limit of 0 or none leaves Qt's own maximum length in place.
  const int limit = c.IntValue("limit", 0);
  if (limit > 0) edit->setMaxLength(limit);
  // A number field is as wide as the numbers it holds, not as a line of text.
  const int decimals = c.IntValue("real", -1);
  // Zero is a valid number of decimals and marks a number field too; -1 means that the template
  // has no "real" option. DecimalsOf reads the value back.
  if (decimals >= 0) edit->setProperty(kDecimalsProperty, decimals);
  if (c.Has("number") || decimals >= 0) {
    // The limit comes first, capped at 12: a limit of 20 gives 12 digits and a limit of 4 gives 4.
    // Without a limit, "real" with 2 decimals gives 8, and a plain "number" gives 7. This sets the
    // width only, not how many characters can be entered.
    const int digits = limit > 0 ? std::min(limit, 12) : decimals >= 0 ? 6 + decimals : 7;
    const QMargins m = edit->textMargins();
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QString(digits, u'0')) + m.left() + m.right() + 12);
  }
  return edit;
}

// Qt makes push buttons in a dialog auto-default, so that Enter presses whichever has the focus.
// Switching this off leaves Enter to the button marked "default".
QWidget* MakeButton(const ControlTemplate& c, QWidget* parent) {
  auto* button = new QPushButton(ToQString(c.text), parent);
  button->setAutoDefault(false);
  if (c.Has("default")) button->setDefault(true);
  const std::string image = c.Value("image");
  if (!image.empty()) {
    QImage picture = CurrentResources().Bitmap(image);
    if (!picture.isNull()) button->setIcon(QPixmap::fromImage(picture));
  }
  // A picture button of a command tells what it does in its tip.
  const std::string icon = c.Value("icon");
  if (!icon.empty()) {
    // This runs after the "image" option, so the icon wins when a template gives both.
    button->setIcon(CurrentResources().Icon(icon));
    if (c.text.empty()) button->setToolTip(CommandPrompt(c.id).second);
  }
  return button;
}

// A "pushlike" check box is a checkable button from MakeButton, so the button options for images,
// icons and the default work on it too. The cast relies on MakeButton returning a QPushButton on
// every path.
QWidget* MakeCheck(const ControlTemplate& c, QWidget* parent) {
  if (c.Has("pushlike")) {
    QWidget* button = MakeButton(c, parent);
    static_cast<QPushButton*>(button)->setCheckable(true);
    return button;
  }
  auto* box = new QCheckBox(ToQString(c.text), parent);
  box->setTristate(c.Has("3state"));
  return box;
}

// Qt's auto-exclusion treats all radios under one parent as one group, so checking a radio in one
// template group would clear the choice in another.
QWidget* MakeRadio(const ControlTemplate& c, QWidget* parent) {
  auto* radio = new QRadioButton(ToQString(c.text), parent);
  radio->setAutoExclusive(false);  // the builder groups radios as the template does
  return radio;
}

QWidget* MakeGroup(const ControlTemplate& c, QWidget* parent) {
  auto* group = new QGroupBox(ToQString(c.text), parent);
  return group;
}

// How many rows a list asks room for: all of them within these bounds.
constexpr int kFewestRows = 4, kMostRows = 12;

// A list of 2 rows asks for the height of 4, one of 7 for 7, and one of 40 for 12 and scrolls the
// rest.
int RowsShown(int rows) { return std::clamp(rows, kFewestRows, kMostRows); }

// A list that asks for the width of its widest row and the height of its
// rows, within bounds, so that a dialog opens showing them whole.
class SizedList : public QListWidget {
 public:
  using QListWidget::QListWidget;
  // The first row's height stands for all rows, and an empty list takes a line of text instead.
  // The scroll bar's width is always added, so the widest row still fits when the bar appears.
  QSize sizeHint() const override {
    const int frame = 2 * frameWidth();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int row = count() > 0 ? sizeHintForRow(0) : fontMetrics().height() + 2;
    const int width = std::max(count() > 0 ? sizeHintForColumn(0) : 0, 12 * fontMetrics().averageCharWidth());
    return QSize(width + bar + frame, RowsShown(count()) * row + frame);
  }

 protected:
  void rowsInserted(const QModelIndex& parent, int start, int end) override {
    QListWidget::rowsInserted(parent, start, end);
    // The size hint depends on the rows, so the layout must be told to ask for it again.
    updateGeometry();
  }
};

// A report list sized by its columns (heading or widest text) and rows.
class SizedReport : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;
  // Each visible column counts with the wider of its heading and its contents, and the sum is at
  // least 16 average characters. Only top-level items count as rows, which suits the flat list
  // MakeListView sets up.
  QSize sizeHint() const override {
    const int frame = 2 * frameWidth();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int width = 0;
    for (int column = 0; column < columnCount(); ++column) {
      if (isColumnHidden(column)) continue;
      const int heading = isHeaderHidden() ? 0 : header()->sectionSizeHint(column);
      width += std::max(heading, sizeHintForColumn(column));
    }
    width = std::max(width, 16 * fontMetrics().averageCharWidth());
    const int rows = topLevelItemCount();
    const int row = rows > 0 ? sizeHintForRow(0) : fontMetrics().height() + 4;
    const int heading = isHeaderHidden() ? 0 : header()->sizeHint().height();
    return QSize(width + bar + frame, heading + RowsShown(rows) * row + frame);
  }

 protected:
  void rowsInserted(const QModelIndex& parent, int start, int end) override {
    QTreeWidget::rowsInserted(parent, start, end);
    updateGeometry();
    // Rows added before the list is shown need no measuring here, because showEvent widens the
    // columns for all of them at once.
    if (isVisible()) WidenNarrowColumns();
  }
  void showEvent(QShowEvent* event) override {
    QTreeWidget::showEvent(event);
    WidenNarrowColumns();
  }

 private:
  // Widths a dialog gives its columns in pixels may not hold a heading or a
  // text in this font: such a column widens to show them whole. A column
  // the header sizes itself (stretched, fitted) is left to it.
  void WidenNarrowColumns() {
    const QHeaderView* h = header();
    for (int column = 0; column < columnCount(); ++column) {
      if (isColumnHidden(column) || h->sectionResizeMode(column) != QHeaderView::Interactive) continue;
      // Stretching the last section is a flag of the whole header and not a resize mode of the
      // column, so the test above does not catch it.
      if (column + 1 == columnCount() && h->stretchLastSection()) continue;
      const int need = std::max(isHeaderHidden() ? 0 : h->sectionSizeHint(column), sizeHintForColumn(column));
      // Columns only grow here: one that is already wide enough, or that the user has widened,
      // keeps its width.
      if (columnWidth(column) < need) setColumnWidth(column, need);
    }
  }
};

// Sorting is switched on before the items are made, so each one goes to its sorted place as it
// enters the list.
QWidget* MakeList(const ControlTemplate& c, QWidget* parent) {
  auto* list = new SizedList(parent);
  if (c.Has("multiple") || c.Has("extended")) list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setSortingEnabled(c.Has("sorted"));
  for (const auto& item : c.items) {
    auto* row = new QListWidgetItem(ToQString(item), list);
    if (c.Has("checklist")) {
      row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
      // Qt draws the box only for an item that has a check state, so the checkable flag alone
      // would not show it.
      row->setCheckState(Qt::Unchecked);
    }
  }
  return list;
}

QWidget* MakeCombo(const ControlTemplate& c, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(!c.Has("droplist"));
  combo->setInsertPolicy(QComboBox::NoInsert);
  for (const auto& item : c.items) combo->addItem(ToQString(item));
  if (c.Has("sorted")) combo->model()->sort(0);
  // Adding the first item to an empty combo box selects it, so the selection is cleared after the
  // filling and sorting. NoInsert keeps a text typed and confirmed with Enter from joining the
  // list.
  combo->setCurrentIndex(-1);
  if (combo->isEditable()) combo->setEditText(QString());
  return combo;
}

// Undecorated rows that cannot expand make the tree widget look like a flat table. It starts with
// one column under a blank heading. Uniform row heights let Qt measure a single row for all, so no
// row may be taller than the others.
QWidget* MakeListView(const ControlTemplate& c, QWidget* parent) {
  auto* view = new SizedReport(parent);
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  view->setUniformRowHeights(true);
  view->setAllColumnsShowFocus(true);
  view->setHeaderHidden(c.Has("noheader"));
  view->setColumnCount(1);
  view->setHeaderLabels({QString()});
  if (!c.Has("singlesel")) view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  return view;
}

QWidget* MakeTree(const ControlTemplate& c, QWidget* parent) {
  auto* tree = new QTreeWidget(parent);
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  tree->setRootIsDecorated(c.Has("linesatroot") || c.Has("hasbuttons") || true);
  return tree;
}

QWidget* MakeHeader(const ControlTemplate& c, QWidget* parent) {
  auto* header = new QHeaderView(Qt::Horizontal, parent);
  // setModel does not take ownership, so the header is made the model's parent to have it deleted
  // along.
  auto* model = new QStandardItemModel(0, 0, header);
  header->setModel(model);
  header->setSectionsClickable(c.Has("buttons"));
  return header;
}

QWidget* MakeScrollBar(const ControlTemplate& c, QWidget* parent) {
  auto* bar = new QScrollBar(c.Has("vertical") ? Qt::Vertical : Qt::Horizontal, parent);
  bar->setRange(0, 100);
  // Without tracking, valueChanged comes when the user lets go of the thumb and not at each step
  // of the drag.
  bar->setTracking(false);
  return bar;
}

QWidget* MakeSlider(const ControlTemplate& c, QWidget* parent) {
  auto* slider = new QSlider(c.Has("vertical") ? Qt::Vertical : Qt::Horizontal, parent);
  slider->setRange(0, 100);
  if (c.Has("ticks")) slider->setTickPosition(QSlider::TicksBelow);
  return slider;
}

QWidget* MakeProgress(const ControlTemplate& c, QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  if (c.Has("vertical")) bar->setOrientation(Qt::Vertical);
  return bar;
}

// Both RegisterControlClass and CreateControl call this first; the flag makes later calls do
// nothing, so a built-in kind that was replaced is not put back.
void RegisterBuiltins() {
  static bool done = false;
  if (done) return;
  done = true;
  auto& f = Factories();
  f["static"] = f["label"] = f["picture"] = MakeStatic;
  f["edit"] = MakeEdit;
  f["button"] = MakeButton;
  f["check"] = MakeCheck;
  f["radio"] = MakeRadio;
  f["group"] = f["groupbox"] = MakeGroup;
  f["list"] = f["listbox"] = MakeList;
  f["combo"] = MakeCombo;
  f["listview"] = MakeListView;
  f["tree"] = MakeTree;
  f["header"] = MakeHeader;
  f["scrollbar"] = MakeScrollBar;
  f["slider"] = MakeSlider;
  f["progress"] = MakeProgress;
  f["tab"] = [](const ControlTemplate& c, QWidget* parent) -> QWidget* {
    auto* tab = new TabControl(parent);
    for (const auto& item : c.items) tab->InsertItem(tab->count(), item);
    return tab;
  };
  f["spin"] = [](const ControlTemplate& c, QWidget* parent) -> QWidget* {
    return new SpinButton(parent, c.Has("horizontal"));
  };
}

bool IsWindowOfItsOwn(const QWidget* w) {
  // Dialogs, views and bars keep their own id space.
  return w->isWindow() || dynamic_cast<const MessageTarget*>(w) != nullptr;
}

// Direct children are checked before any deeper level, so when an id occurs twice the one nearest
// to the parent wins. Child windows are skipped in both passes. An embedded MessageTarget can be
// found by its own id, but the search does not go into it. An id of 0 matches the first widget
// that has none.
QWidget* FindIn(const QWidget* parent, int id) {
  const auto children = parent->children();
  for (QObject* o : children) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && ControlId(w) == id && (!w->isWindow())) return w;
  }
  for (QObject* o : children) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || IsWindowOfItsOwn(w)) continue;
    if (QWidget* found = FindIn(w, id)) return found;
  }
  return nullptr;
}

}  // namespace

void SetControlId(QWidget* control, int id) { control->setProperty(kIdProperty, id); }

// Zero stands for a null widget and for one without an id alike, so it cannot serve as the id of a
// real control.
int ControlId(const QWidget* control) {
  if (!control) return 0;
  const QVariant v = control->property(kIdProperty);
  return v.isValid() ? v.toInt() : 0;
}

QWidget* FindControl(const QWidget* window, int id) { return window ? FindIn(window, id) : nullptr; }

// Returns -1 for a null widget or one that is no "real" field, which keeps it apart from 0, a
// number without decimals.
int DecimalsOf(const QWidget* control) {
  const QVariant v = control ? control->property(kDecimalsProperty) : QVariant();
  return v.isValid() ? v.toInt() : -1;
}

namespace {

// The layout under `layout` that holds `widget`, or null.
QLayout* LayoutHolding(QLayout* layout, QWidget* widget) {
  // Items that hold a widget or a spacer have no layout, so the recursion ends here for them.
  // Layouts inside child widgets are not searched.
  if (!layout) return nullptr;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == widget) return layout;
    if (QLayout* found = LayoutHolding(item->layout(), widget)) return found;
  }
  return nullptr;
}

// Characters of a name a box in an arranged template shows whole: a street
// or a town with its parent ("Schellenberg,Liechtenstein").
constexpr int kNameChars = 32;

}  // namespace

// The placeholder is hidden and not deleted, because the slot points to it until Put has used its
// cell. Its id is cleared so that a new control can take the same id and be the one FindControl
// returns. Without a placeholder the slot is the window itself with the fallback rectangle and
// found false, which is also what a second call for the same id gets if no new control has taken
// it.
PlaceholderSlot TakePlaceholder(QWidget* window, int placeholder_id, const QRect& fallback) {
  QWidget* placeholder = FindControl(window, placeholder_id);
  if (placeholder == nullptr) return {window, fallback, false, nullptr};
  placeholder->hide();
  SetControlId(placeholder, 0);
  PlaceholderSlot slot{placeholder->parentWidget(), placeholder->geometry(), true, placeholder};
  // An arranged placeholder has no designed size (often none yet at all):
  // the control made over it asks for the width of a name and its button.
  if (slot.parent && LayoutHolding(slot.parent->layout(), placeholder)) {
    // With characters 7 pixels wide on average and a scroll bar of 17, this gives 32 * 7 + 17 =
    // 241: a rectangle 100 wide grows to 241, and one 300 wide stays.
    const int name = placeholder->fontMetrics().averageCharWidth() * kNameChars +
                     placeholder->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, placeholder);
    slot.rect.setWidth(std::max(slot.rect.width(), name));
  }
  return slot;
}

// A placeholder in a layout gives its cell to the control; one placed by hand gives its rectangle.
// If none was found, the control gets no geometry here and its owner must place it. replaceWidget
// hands the old layout item to the caller, hence the delete, which frees the item and not the
// placeholder widget.
void PlaceholderSlot::Put(QWidget* control) const {
  QLayout* layout = placeholder && parent ? LayoutHolding(parent->layout(), placeholder) : nullptr;
  if (layout) {
    // The control takes the placeholder's cell and its own natural height
    // (a template's combo-box rectangle includes the dropped list).
    delete layout->replaceWidget(placeholder, control);
    // A label's shortcut moves the focus to its buddy, which would otherwise remain the hidden
    // placeholder.
    for (QLabel* label : parent->findChildren<QLabel*>())
      if (label->buddy() == placeholder) label->setBuddy(control);
  } else if (found) {
    control->setGeometry(rect);
  }
  // A child made after its parent was shown stays hidden until it is shown itself.
  control->show();
}

QComboBox* CreateEditableComboOver(QWidget* window, int placeholder_id, int id) {
  const PlaceholderSlot slot = TakePlaceholder(window, placeholder_id, QRect());
  auto* box = new QComboBox(slot.parent);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  SetControlId(box, id);
  // Put ignores the slot's rectangle when a layout places the control, so the width worked out in
  // TakePlaceholder reaches the layout as a minimum.
  if (slot.found) box->setMinimumWidth(slot.rect.width());
  slot.Put(box);
  return box;
}

// A lone "&" at the end has nothing to mark and is kept: "R&&D &1&" becomes "R&D 1&".
QString WithoutMnemonics(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;  // "&x" shows x, "&&" shows &
    shown += text[i];
  }
  return shown;
}

// A caption of 50 pixels with an icon 16 wide and a frame of 2 needs 50 + 20 + 4 + 6 = 80. The
// mnemonic marks are left out of the measure because they are not drawn.
int ButtonCaptionWidth(const QPushButton* push) {
  const QStyle* style = push->style();
  const int icon = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
  // The style draws the caption inside its frame; a few pixels of air
  // keep it off the edge.
  constexpr int kAir = 6;
  return push->fontMetrics().horizontalAdvance(WithoutMnemonics(push->text())) + icon +
         2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, push) + kAir;
}

namespace {

// Windows skip the search for a child edit, so a dialog that has an edit directly in it still
// reads as its title. A null widget reads as empty.
QString WindowQText(const QWidget* c) {
  if (!c) return {};
  if (auto* x = qobject_cast<const QLineEdit*>(c)) return x->text();
  if (auto* x = qobject_cast<const QPlainTextEdit*>(c)) return x->toPlainText();
  if (auto* x = qobject_cast<const QTextEdit*>(c)) return x->toPlainText();
  if (auto* x = qobject_cast<const QLabel*>(c)) return x->text();
  if (auto* x = qobject_cast<const QAbstractButton*>(c)) return x->text();
  if (auto* x = qobject_cast<const QComboBox*>(c)) return x->currentText();
  if (auto* x = qobject_cast<const QGroupBox*>(c)) return x->title();
  // A compound box (an edit line with its own list) reads as its edit line.
  if (!c->isWindow())
    if (auto* x = c->findChild<const QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) return x->text();
  return c->windowTitle();
}

// Follows the same order of classes as WindowQText, so a text is written where it would be read.
// QLabel treats "&" as a mnemonic mark only when it has a buddy and would otherwise draw it, so
// the marks are removed for a label without one and do not come back when its text is read.
void SetWindowQText(QWidget* c, const QString& text) {
  if (!c) return;
  if (auto* x = qobject_cast<QLineEdit*>(c)) x->setText(text);
  else if (auto* x = qobject_cast<QPlainTextEdit*>(c)) x->setPlainText(text);
  else if (auto* x = qobject_cast<QTextEdit*>(c)) x->setPlainText(text);
  else if (auto* x = qobject_cast<QLabel*>(c)) x->setText(x->buddy() ? text : WithoutMnemonics(text));
  else if (auto* x = qobject_cast<QAbstractButton*>(c)) x->setText(text);
  else if (auto* x = qobject_cast<QComboBox*>(c)) {
    // A list without an edit line can only show one of its items: a text that is not among them
    // gives index -1 and clears the selection.
    if (x->isEditable()) x->setEditText(text);
    else x->setCurrentIndex(x->findText(text));
  } else if (auto* x = qobject_cast<QGroupBox*>(c)) x->setTitle(text);
  else if (auto* x = c->isWindow() ? nullptr : c->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
    x->setText(text);
  else c->setWindowTitle(text);
}

}  // namespace

std::string GetWindowText(const QWidget* c) { return FromQString(WindowQText(c)); }

void SetWindowText(QWidget* c, std::string_view cp1252) { SetWindowQText(c, ToQString(cp1252)); }

// File names go through this pair and not through GetWindowText and SetWindowText, which work in
// cp1252 and cannot hold every character a file name may have.
std::string GetWindowPath(const QWidget* c) { return PathFromQString(WindowQText(c)); }

void SetWindowPath(QWidget* c, std::string_view path) { SetWindowQText(c, PathToQString(path)); }

// The built-in kinds go in first so that this factory can replace one of them; registered the
// other way round, it would be overwritten. Controls that exist already are not affected.
void RegisterControlClass(const std::string& kind, ControlFactory factory) {
  RegisterBuiltins();
  Factories()[kind] = std::move(factory);
}

// An unknown kind gives a plain QWidget, which still carries the id and can serve as a
// placeholder. The id is set after the factory returns and so replaces one that the factory may
// have set.
QWidget* CreateControl(const ControlTemplate& control, QWidget* parent) {
  RegisterBuiltins();
  auto it = Factories().find(control.kind);
  QWidget* w = it != Factories().end() ? it->second(control, parent) : new QWidget(parent);
  SetControlId(w, control.id);
  if (control.Has("disabled")) w->setEnabled(false);
  return w;
}

// ---- TabControl ----

TabControl::TabControl(QWidget* parent) : QWidget(parent), tabs_(new QTabBar(this)) {
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  // The bar emits this signal for a change by the user and by the program alike; setting_ is how
  // SetCurrent keeps its own out. Inserting the first tab also changes the current index, without
  // that guard.
  QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    if (!setting_ && on_user_change_) on_user_change_(index);
  });
}

// Keeps pages_ in step with the tabs, one entry for each, null until SetPage fills it. The bar
// appends a tab whose index is out of range, so the index it returns is the one used and passed
// on.
int TabControl::InsertItem(int index, std::string_view caption) {
  const int at = tabs_->insertTab(index, ToQString(caption));
  if (at >= 0) pages_.insert(pages_.begin() + std::min<size_t>(static_cast<size_t>(at), pages_.size()), nullptr);
  updateGeometry();
  return at;
}

// An index without a tab is ignored. The page is placed at once but neither shown nor hidden here.
// The event filter lets the control notice when the page's layout changes.
void TabControl::SetPage(int index, QWidget* page) {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return;
  pages_[static_cast<size_t>(index)] = page;
  if (page) page->installEventFilter(this);
  PlacePages();
  updateGeometry();
}

void TabControl::SetSharedPage(QWidget* page) {
  shared_page_ = page;
  if (page) page->installEventFilter(this);
  PlacePages();
  updateGeometry();
}

QWidget* TabControl::PageAt(int index) const {
  return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[static_cast<size_t>(index)].data() : nullptr;
}

bool TabControl::eventFilter(QObject* watched, QEvent* event) {
  // A page whose content changed may need more room: the dialog's layout asks again.
  if (event->type() == QEvent::LayoutRequest) updateGeometry();
  return QWidget::eventFilter(watched, event);
}

// Hidden pages are placed too, so switching tabs needs no new placement. A fixed page of 200 by
// 100 in an area of 300 by 200 at (10, 40) goes to (60, 90). One larger than the area keeps its
// size and sticks out equally on both sides.
void TabControl::PlacePages() {
  // Inside the frame the style draws around the area.
  const QRect area = DisplayArea().adjusted(2, 2, -2, -2);
  std::vector<QWidget*> all(pages_.begin(), pages_.end());
  all.push_back(shared_page_);
  for (QWidget* page : all) {
    if (!page) continue;
    // A page laid out by the dialog rule, or a control shown under every
    // tab, fills the area; a page of fixed design keeps the size its owner
    // gave it and is centred.
    const bool fills = page->layout() != nullptr || page == shared_page_;
    // The minimum is applied last and so wins where the area is smaller than the page can be.
    const QSize size = !fills ? page->size()
                           : area.size().boundedTo(page->maximumSize()).expandedTo(page->minimumSize());
    page->setGeometry(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                      size.width(), size.height());
  }
}

// The result fits the widest and the tallest page, so the control keeps its size when the tab
// changes. A page without a layout may have no valid hint and counts with its present size. The 4
// added pixels match the 2 that PlacePages leaves free on each side and must change with them.
QSize TabControl::PagesSize(bool minimum) const {
  QSize most(0, 0);
  std::vector<QWidget*> all(pages_.begin(), pages_.end());
  all.push_back(shared_page_);
  for (QWidget* page : all) {
    if (!page) continue;
    QSize s = minimum ? page->minimumSizeHint() : page->sizeHint();
    if (!s.isValid()) s = page->size();
    most = most.expandedTo(s.expandedTo(page->minimumSize()));
  }
  return most + QSize(4, 4);
}

QSize TabControl::sizeHint() const {
  const QSize pages = PagesSize(false);
  return QSize(std::max(tabs_->sizeHint().width(), pages.width()), TabHeight() + pages.height());
}

QSize TabControl::minimumSizeHint() const {
  const QSize pages = PagesSize(true);
  // Room for every tab whole: scroll arrows would hide the last ones' names.
  // Only a row wider than the screen keeps its arrows.
  int tabs = tabs_->sizeHint().width();
  // The tab row may ask for up to three quarters of the usable screen width: on 1600 pixels a row
  // of 900 gets 900, and one of 1500 gets 1200 and scrolls.
  if (const QScreen* screen = this->screen()) tabs = std::min(tabs, screen->availableGeometry().width() * 3 / 4);
  return QSize(std::max({tabs, tabs_->minimumSizeHint().width(), pages.width()}), TabHeight() + pages.height());
}

int TabControl::count() const { return tabs_->count(); }
int TabControl::current() const { return tabs_->currentIndex(); }
// The signal arrives inside setCurrentIndex, while setting_ is up, so the callback does not run
// and the caller has to switch the page itself.
void TabControl::SetCurrent(int index) {
  setting_ = true;
  tabs_->setCurrentIndex(index);
  setting_ = false;
}

int TabControl::TabHeight() const {
  const int h = tabs_->sizeHint().height();
  return h > 0 ? h : fontMetrics().height() + 8;
}

// The rectangle is in the parent's coordinates, because geometry() is, and pages are placed with
// it as siblings of this control, not as its children. Moving the top edge keeps the bottom: a
// control at y 10, 200 high, with tabs of 24 gives y 34 and height 176.
QRect TabControl::DisplayArea() const {
  QRect r = geometry();
  r.setTop(r.top() + TabHeight());
  return r;
}

void TabControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionTabWidgetFrame option;
  option.initFrom(this);
  // This rectangle is in the control's own coordinates, unlike DisplayArea. It starts one pixel
  // higher so that the frame meets the tab row.
  option.rect = QRect(0, TabHeight() - 1, width(), height() - TabHeight() + 1);
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
}

// The pages do not move along with this control, so a move alone must place them again.
void TabControl::moveEvent(QMoveEvent*) { PlacePages(); }

void TabControl::resizeEvent(QResizeEvent*) {
  tabs_->setGeometry(0, 0, width(), TabHeight());
  PlacePages();
}

// ---- SpinButton ----

SpinButton::SpinButton(QWidget* parent, bool horizontal)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)), horizontal_(horizontal) {
  up_->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
  down_->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
  // With auto-repeat a held button emits clicked again and again, and each one makes a step.
  up_->setAutoRepeat(true);
  down_->setAutoRepeat(true);
  QObject::connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  QObject::connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

// Setting the position again brings it into the new range and rewrites the buddy's text, without
// calling on_change_.
void SpinButton::SetRange(int minimum, int maximum) {
  min_ = minimum;
  max_ = maximum;
  SetPos(pos_);
}

// The limits may come in either order, and std::clamp needs the lower one first. With a range of
// 10 to 0, position 12 becomes 10. The buddy's text is written even if the position stays the
// same.
void SpinButton::SetPos(int position) {
  const int lo = std::min(min_, max_), hi = std::max(min_, max_);
  pos_ = std::clamp(position, lo, hi);
  if (buddy_) SetWindowText(buddy_, std::to_string(pos_));
}

// With a range of 10 to 0, the up button takes 4 to 3. At the end of the range SetPos holds the
// value, so on_change_ is not called. The step counts from pos_ and does not read what was typed
// in the buddy.
void SpinButton::Step(int delta) {
  // A range given high-to-low steps the other way, as the up-down control does.
  const int direction = max_ >= min_ ? delta : -delta;
  const int before = pos_;
  SetPos(pos_ + direction);
  if (pos_ != before && on_change_) on_change_(pos_);
}

void SpinButton::resizeEvent(QResizeEvent*) {
  // The second button takes what the halving leaves over, so an odd size has no gap: a height of
  // 25 splits into 12 and 13.
  if (horizontal_) {
    down_->setGeometry(0, 0, width() / 2, height());
    up_->setGeometry(width() / 2, 0, width() - width() / 2, height());
  } else {
    up_->setGeometry(0, 0, width(), height() / 2);
    down_->setGeometry(0, height() / 2, width(), height() - height() / 2);
  }
}

}  // namespace tebin
