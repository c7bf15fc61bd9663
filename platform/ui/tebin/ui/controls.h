// Controls: ids on widgets, window texts in cp1252, the classes a dialog
// template may name, and the two controls Qt lacks (a tab control whose pages
// are separate windows, a spin button).
//
// Any QWidget may carry a control id (SetControlId / ControlId); FindControl
// looks it up among a window's controls, the way the program asks its dialogs
// for "control 1063". Template class names map to Qt widgets:
//
//   static/label -> QLabel (`frame` makes a framed empty box, `image=N` shows bitmap N)
//   edit -> QLineEdit (`multiline` QPlainTextEdit; `number` a whole number and
//           `real=N` one with N decimals, both as wide as such numbers)
//   button -> QPushButton
//   check -> QCheckBox (`pushlike`: checkable QPushButton)   radio -> QRadioButton
//   group/groupbox -> QGroupBox     list/listbox -> QListWidget (`checklist`)
//   combo -> QComboBox (`dropdown` editable, `droplist` not)
//   listview -> QTreeWidget in report form   tree -> QTreeWidget
//   tab -> TabControl   progress -> QProgressBar   slider -> QSlider
//   spin -> SpinButton  scrollbar -> QScrollBar   header -> QHeaderView
//
// Later code adds its own classes (the owner-built combo box, colour
// buttons...) with RegisterControlClass; templates then name them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "tebin/ui/resources.h"

class QComboBox;
class QTabBar;
class QToolButton;

class QPushButton;

namespace tebin {

void SetControlId(QWidget* control, int id);
// The id given to the control, or 0 when it has none.
int ControlId(const QWidget* control);
// The control of `window` with `id`, looking through plain containers
// (group boxes, layout holders) but not into other windows and dialogs,
// which keep their own ids. Null when there is none.
QWidget* FindControl(const QWidget* window, int id);

// The decimals a number field shows (its template's `real=N`), or -1 when
// it says none.
int DecimalsOf(const QWidget* control);

// The text of a control or window, in cp1252: labels, edits, buttons, the
// edit text of a combo box, the title of a group box or top-level window.
std::string GetWindowText(const QWidget* control);
void SetWindowText(QWidget* control, std::string_view cp1252);
// The same text as a path, the file system's own bytes (a folder named
// "Citt\u00e0", or in Greek letters, goes in and comes out as itself).
std::string GetWindowPath(const QWidget* control);
void SetWindowPath(QWidget* control, std::string_view path);

// Where a control made in code takes the place of a template control that
// only marks its spot (a placeholder): the placeholder's parent and
// rectangle, or `window` and `fallback` when the template lacks it. The
// placeholder gives up its id, so that the new control alone answers to an
// id they share. The new control, made with `parent` as its parent, goes
// into the placeholder's place with Put: into its layout slot when the
// template is arranged (`rect` then as wide as a name at least), else onto
// `rect`.
struct PlaceholderSlot {
  QWidget* parent = nullptr;
  QRect rect;
  bool found = false;
  QWidget* placeholder = nullptr;

  void Put(QWidget* control) const;
};
PlaceholderSlot TakePlaceholder(QWidget* window, int placeholder_id, const QRect& fallback);
// An editable combo box (Enter adds no item) with id `id`, shown in the
// place of placeholder `placeholder_id` (at its default place without one).
QComboBox* CreateEditableComboOver(QWidget* window, int placeholder_id, int id);

// Makes a control from a template line (pixels already computed by the
// caller). `parent` owns it.
using ControlFactory = std::function<QWidget*(const ControlTemplate& control, QWidget* parent)>;
void RegisterControlClass(const std::string& kind, ControlFactory factory);
// The control for a template line; an unknown class gives an empty QWidget
// so that a later class can be created over it as a placeholder.
QWidget* CreateControl(const ControlTemplate& control, QWidget* parent);
// A label's text as shown without a buddy to take its shortcut: "&x" shows
// x and "&&" one ampersand.
QString WithoutMnemonics(const QString& text);
// The width a push button needs to show its caption whole: the text, its
// icon, and the style's margins and frame.
int ButtonCaptionWidth(const QPushButton* push);

// A tab control: a row of tabs over a framed area. Pages are separate windows
// (siblings of the control) that the owner shows and hides. A page given to
// SetPage is kept filling the area below the tabs (a page of fixed size is
// centred there), and the control asks for the room its largest page needs.
class TabControl : public QWidget {
 public:
  explicit TabControl(QWidget* parent = nullptr);

  QTabBar* tab_bar() const { return tabs_; }
  int InsertItem(int index, std::string_view cp1252_caption);
  // The page of tab `index`: a sibling of the control, owned elsewhere.
  void SetPage(int index, QWidget* page);
  QWidget* PageAt(int index) const;
  // A control shown below the tabs whichever tab is chosen (the owner fills
  // it per tab), such as a template control marked `page`; it fills the area.
  void SetSharedPage(QWidget* page);
  // Puts every page in the area below the tabs.
  void PlacePages();
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int count() const;
  int current() const;
  // Selects a tab without reporting it (the program's own selections are
  // silent; the user's reach SetOnUserChange).
  void SetCurrent(int index);
  void SetOnUserChange(std::function<void(int)> fn) { on_user_change_ = std::move(fn); }
  // Height of one row of tabs.
  int TabHeight() const;
  // The area below the tabs, in the parent's coordinates.
  QRect DisplayArea() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QSize PagesSize(bool minimum) const;

  QTabBar* tabs_;
  std::vector<QPointer<QWidget>> pages_;  // by tab
  QPointer<QWidget> shared_page_;
  bool setting_ = false;
  std::function<void(int)> on_user_change_;
};

// An up-down control: two arrows that step a position within a range and,
// when it has a buddy edit, write the position into it.
class SpinButton : public QWidget {
 public:
  explicit SpinButton(QWidget* parent = nullptr, bool horizontal = false);

  void SetRange(int minimum, int maximum);
  int minimum() const { return min_; }
  int maximum() const { return max_; }
  void SetPos(int position);
  int pos() const { return pos_; }
  void SetBuddy(QWidget* buddy) { buddy_ = buddy; }
  QWidget* buddy() const { return buddy_; }
  // Called after each step the user makes (the new position).
  void SetOnChange(std::function<void(int)> fn) { on_change_ = std::move(fn); }
  void Step(int delta);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* up_;
  QToolButton* down_;
  bool horizontal_;
  int min_ = 0, max_ = 100, pos_ = 0;
  QWidget* buddy_ = nullptr;
  std::function<void(int)> on_change_;
};

}  // namespace tebin
