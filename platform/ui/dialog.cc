/*
 * Turns dialog templates into Qt windows that behave like Win32 dialogs. Build looks up the
 * template, creates its controls and lays them out. Signals from those controls then go back to
 * the dialog as WM_COMMAND-style messages, and OnControlNotify tries a bound handler before the
 * standard OK and Cancel actions. Values travel through DataExchange: UpdateData(false) fills the
 * controls and UpdateData(true) reads them back, and the first bad field stops the exchange and
 * keeps the dialog open. DoModal, Create and CreateChild each build first and initialise second,
 * because the first values can change the size the controls need.
 */
#include "tebin/ui/dialog.h"
#include "tebin/ui/qt_path.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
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
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tebin/core/cp1252.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/dialog_layout.h"
#include "tebin/ui/help.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/tutorial_hook.h"

namespace tebin {
namespace {

// Strips blanks and tabs from both ends and no other characters. The result is a view into the
// caller's text, so it is valid only as long as that text is.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Whole number; *overflow set when it is one but does not fit 64 bits.
bool ParseWhole(std::string_view text, int64_t* out, bool* overflow) {
  *overflow = false;
  text = Trim(text);
  if (text.empty()) return false;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    // A lone sign leaves nothing after this, and the second empty test refuses it as no number.
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // The limit is 1844674407370955160, the largest value that can still be multiplied by ten and
    // take a 9 within 64 unsigned bits. Past it the value is no longer built up, so it cannot wrap
    // round to a small number that looks valid.
    if (v > (UINT64_MAX - 9) / 10) *overflow = true;
    else v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  // The negative side reaches one further than the positive: 9223372036854775808 is accepted after
  // a minus sign and refused without one. The negation below is done unsigned because that
  // magnitude has no positive int64_t.
  if (!*overflow && v > static_cast<uint64_t>(INT64_MAX) + (negative ? 1 : 0)) *overflow = true;
  if (*overflow) return false;
  *out = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
  return true;
}

// Text from the string table wins; the UTF-8 fallback is used when the table gives an empty text.
// It is converted to cp1252 so that both ways return the same encoding.
std::string StandardText(uint32_t id, const char* fallback) {
  std::string text = LoadResString(id);
  return text.empty() ? Utf8ToCp1252(fallback) : text;
}


// Reports focus changes of edits, combo boxes and lists as notifications.
class FocusReporter : public QObject {
 public:
  // Being a child of the control, the reporter is deleted with it, so code that installs one does
  // not keep track of it.
  FocusReporter(QWidget* control, MessageTarget* owner, int set_code, int kill_code)
      : QObject(control), owner_(owner), set_code_(set_code), kill_code_(kill_code) {}
  // The dialog calls this as it is destroyed: focus moves while its child
  // controls are deleted, and by then the owner can no longer take messages.
  void Detach() { owner_ = nullptr; }

  bool eventFilter(QObject* o, QEvent* e) override {
    // A detached reporter stays installed as a filter but sends nothing.
    if (owner_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
      auto* w = static_cast<QWidget*>(o);
      owner_->SendMessage(WM_COMMAND,
                          MakeWParam(ControlId(w), e->type() == QEvent::FocusIn ? set_code_ : kill_code_),
                          reinterpret_cast<LPARAM>(w));
    }
    // False lets the control handle the focus event itself; true would swallow it, and the control
    // would not show its focus.
    return false;
  }

 private:
  MessageTarget* owner_;
  int set_code_, kill_code_;
};

// The widget's address travels in lParam, where a Win32 program expects the control's window
// handle.
void Notify(MessageTarget* owner, QWidget* control, int code) {
  owner->SendMessage(WM_COMMAND, MakeWParam(ControlId(control), code), reinterpret_cast<LPARAM>(control));
}

QFont TemplateFont(const DialogTemplate& t, const QFont& base) {
  QFont font = base;
  // The point size counts only together with a face name: a template that gives a size and no face
  // keeps the base font unchanged.
  if (!t.font_face.empty()) {
    // The named face is a Windows one; keep the family Qt gave us and the size asked.
    if (t.font_points > 0) font.setPointSize(t.font_points);
  }
  return font;
}

}  // namespace

// ---- units, texts, numbers ----

QSize DialogBaseUnits(const QFont& font) {
  const QFontMetrics fm(font);
  const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Averages the 52 letters and rounds to the nearest pixel in integer steps. A total width of 338
  // gives 338 / 26 = 13, then (13 + 1) / 2 = 7, which is the average of 6.5 rounded up.
  return QSize((width / 26 + 1) / 2, fm.height());
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height. With a base of 7 by 16, a size of 50 by 14 units becomes 88 by 28 pixels (87.5 is
// rounded up). The font must be the one the dialog will show, or controls and texts will not
// match.
QRect DialogUnitsToPixels(const QRect& units, const QFont& font) {
  const QSize base = DialogBaseUnits(font);
  auto mx = [&](int v) { return static_cast<int>(std::lround(v * base.width() / 4.0)); };
  auto my = [&](int v) { return static_cast<int>(std::lround(v * base.height() / 8.0)); };
  return QRect(mx(units.x()), my(units.y()), mx(units.width()), my(units.height()));
}

std::string FormatMessageArgs(std::string_view text, std::initializer_list<std::string_view> args) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A placeholder is a percent sign and one digit from 1 to 9, so "%12" is the first argument
    // followed by a "2". Other percent signs are copied as they are. Inserted text is not scanned
    // again, so an argument may itself contain "%1".
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const size_t n = static_cast<size_t>(text[i + 1] - '1');
      // A placeholder with no matching argument disappears from the result.
      if (n < args.size()) out.append(*(args.begin() + n));
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

bool ParseInt64(std::string_view text, int64_t* out) {
  bool overflow;
  // Callers here cannot tell a number that is too large from text that is no number: both return
  // false and leave *out untouched.
  return ParseWhole(text, out, &overflow);
}

bool ParseReal(std::string_view text, double* out) {
  const std::string s(Trim(text));
  // Needed because strtod reads nothing from an empty string, and the end test below would then
  // accept it as zero.
  if (s.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // The whole text must be used up, so "12abc" is refused. The finite test turns away "inf" and
  // "nan", which strtod accepts, and numbers too large for a double, such as "1e999".
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// ---- DataExchange ----

QWidget* DataExchange::Control(int id) { return dialog_->Item(id); }

// Only the first failure counts. The exchange functions return at once when failed_ is set, so the
// user sees one message per exchange and the focus stays on the first bad field.
void DataExchange::Fail(int id, const std::string& message) {
  if (failed_) return;
  failed_ = true;
  dialog_->RefuseItem(id, message);
}

// Shared body of Text and Path, which differ in how they write, read and measure the text. A
// missing control is skipped without failing, so one exchange routine can serve templates that
// lack some fields.
template <class Put, class Take, class Count>
void DataExchange::TextOf(int id, std::string& value, int max_chars, Put put, Take take, Count count) {
  if (failed_) return;
  QWidget* c = Control(id);
  if (!c) return;
  if (!save_) {
    // The limit is given to a line edit while loading, so typing stops at it. The check on saving
    // is still needed for other controls, and where the stored text is measured differently from
    // what the edit counts.
    if (auto* edit = qobject_cast<QLineEdit*>(c); edit && max_chars > 0) edit->setMaxLength(max_chars);
    put(c, value);
    return;
  }
  std::string text = take(c);
  if (max_chars > 0 && count(text) > max_chars) {
    Fail(id, FormatMessageArgs(StandardText(kIdsParseStringSize, "Non digitare più di %1 caratteri."),
                               {std::to_string(max_chars)}));
    return;
  }
  // Reached only after the length test, so a refused text leaves the caller's value as it was.
  value = std::move(text);
}

void DataExchange::Text(int id, std::string& value, int max_chars) {
  TextOf(id, value, max_chars, SetWindowText, GetWindowText,
         [](const std::string& text) { return static_cast<int>(text.size()); });
}

// Measures the path as Qt characters, the way a line edit counts its limit, rather than as bytes:
// in a multi-byte encoding an accented letter may take more bytes than characters.
void DataExchange::Path(int id, std::string& path, int max_chars) {
  TextOf(id, path, max_chars, SetWindowPath, GetWindowPath,
         [](const std::string& text) { return static_cast<int>(PathToQString(text).size()); });
}

// Returns true when the field was filled or held a valid number, and false when the control is
// missing or the exchange has failed. Both bounds are allowed values, and *value changes only on
// success.
bool DataExchange::Int64(int id, int64_t* value, int64_t minimum, int64_t maximum) {
  if (failed_) return false;
  QWidget* c = Control(id);
  if (!c) return false;
  if (!save_) {
    SetWindowText(c, std::to_string(*value));
    return true;
  }
  int64_t v = 0;
  bool overflow = false;
  const std::string text = GetWindowText(c);
  // Text that is no number gets the "whole number" message. A number too big for 64 bits passes on
  // to the range test, since the allowed range is the more useful thing to tell the user.
  if (!ParseWhole(text, &v, &overflow) && !overflow) {
    Fail(id, StandardText(kIdsParseInt, "Digitare un numero intero."));
    return false;
  }
  if (overflow || v < minimum || v > maximum) {
    Fail(id, FormatMessageArgs(StandardText(kIdsParseIntRange, "Digitare un numero intero compreso tra %1 e %2."),
                               {std::to_string(minimum), std::to_string(maximum)}));
    return false;
  }
  *value = v;
  return true;
}

std::string NumberText(double value, bool single, int decimals) {
  // Beyond this a plain number has more digits than anyone reads.
  constexpr double kPlainLimit = 1e15;
  const bool plain = std::fabs(value) < kPlainLimit;
  if (decimals >= 0 && plain) {
    // Rounds through a power of ten: 2.345678 with 2 decimals becomes 234.5678, then 235, then
    // 2.35. More than 12 decimals are treated as 12. A negative count skips the rounding.
    const double scale = std::pow(10.0, std::min(decimals, 12));
    value = std::round(value * scale) / scale;
  }
  // Minus zero compares equal to zero, so this replaces it. A value like -0.001 rounded to 2
  // decimals would otherwise show a sign.
  if (value == 0) value = 0;  // no "-0"
  const std::chars_format format = plain ? std::chars_format::fixed : std::chars_format::general;
  char text[64];
  // With no precision given, to_chars writes the fewest digits that read back as the same value. A
  // float must be converted as a float: 0.1f printed as a double would show 0.10000000149011612.
  const std::to_chars_result r = single ? std::to_chars(text, text + sizeof text, static_cast<float>(value), format)
                                        : std::to_chars(text, text + sizeof text, value, format);
  return r.ec == std::errc() ? std::string(text, r.ptr) : std::string();
}

void DataExchange::Real(int id, double& value, double minimum, double maximum) {
  RealValue(id, &value, minimum, maximum, false);
}

void DataExchange::RealValue(int id, double* value, double minimum, double maximum, bool single) {
  if (failed_) return;
  QWidget* c = Control(id);
  if (!c) return;
  if (!save_) {
    // What is shown may be rounded to the field's decimals, so saving an untouched field can store
    // the rounded value.
    SetWindowText(c, NumberText(*value, single, DecimalsOf(c)));
    return;
  }
  double v = 0;
  if (!ParseReal(GetWindowText(c), &v)) {
    Fail(id, StandardText(kIdsParseReal, "Digitare un numero."));
    return;
  }
  if (v < minimum || v > maximum) {
    Fail(id, FormatMessageArgs(StandardText(kIdsParseRealRange, "Digitare un numero compreso tra %1 e %2."),
                               {NumberText(minimum, single, -1), NumberText(maximum, single, -1)}));
    // The value is left as it was. The bounds in the message are written with -1 decimals, so they
    // appear unrounded.
    return;
  }
  *value = v;
}

void DataExchange::Real(int id, float& value, double minimum, double maximum) {
  double v = value;
  RealValue(id, &v, minimum, maximum, true);
  // Copied back only after a good save, so neither loading nor a refused field touches the
  // caller's float.
  if (save_ && !failed_) value = static_cast<float>(v);
}

// The state is 0 for unchecked, 1 for checked and 2 for partly checked. A button without a third
// state shows 2 as checked and is read back as 1.
void DataExchange::Check(int id, int& state) {
  if (failed_) return;
  auto* button = qobject_cast<QAbstractButton*>(Control(id));
  if (!button) return;
  auto* box = qobject_cast<QCheckBox*>(button);
  if (!save_) {
    if (box && box->isTristate()) box->setCheckState(state == 2 ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked);
    else button->setChecked(state != 0);
    return;
  }
  if (box && box->checkState() == Qt::PartiallyChecked) state = 2;
  else state = button->isChecked() ? 1 : 0;
}

void DataExchange::Radio(int first_id, int& index) {
  if (failed_) return;
  QButtonGroup* group = dialog_->RadioGroupOf(first_id);
  if (!group) return;
  const auto buttons = group->buttons();
  if (!save_) {
    // An exclusive group does not let its checked button be unchecked. Lifting the rule for a
    // moment lets an index of -1 clear them all.
    group->setExclusive(false);
    for (int i = 0; i < buttons.size(); ++i) buttons[i]->setChecked(i == index);
    group->setExclusive(true);
    return;
  }
  // The index is the button's place in the group, counted from 0 in the order the buttons were
  // added. It stays -1 when none is checked.
  index = -1;
  for (int i = 0; i < buttons.size(); ++i)
    if (buttons[i]->isChecked()) index = i;
}

void DataExchange::Index(int id, int& index) {
  if (failed_) return;
  QWidget* c = Control(id);
  if (auto* combo = qobject_cast<QComboBox*>(c)) {
    if (save_) index = combo->currentIndex();
    else combo->setCurrentIndex(index);
  } else if (auto* list = qobject_cast<QListWidget*>(c)) {
    if (save_) {
      index = list->currentRow();
      // A list can keep a current row that is no longer selected; that counts as no choice.
      if (index >= 0 && !list->item(index)->isSelected()) index = -1;
    } else {
      list->setCurrentRow(index);
      if (index < 0) list->clearSelection();
    }
  } else if (auto* tab = dynamic_cast<TabControl*>(c)) {
    if (save_) index = tab->current();
    else tab->SetCurrent(index);
  }
}

void DataExchange::Position(int id, int& position) {
  if (failed_) return;
  QWidget* c = Control(id);
  // The three kinds share one position value. A slider moves a value outside its range to the
  // nearest end, while a progress bar ignores it.
  if (auto* slider = qobject_cast<QAbstractSlider*>(c)) {
    if (save_) position = slider->value();
    else {
      slider->setValue(position);
      slider->setSliderPosition(slider->value());
    }
  } else if (auto* bar = qobject_cast<QProgressBar*>(c)) {
    if (save_) position = bar->value();
    else bar->setValue(position);
  } else if (auto* spin = dynamic_cast<SpinButton*>(c)) {
    if (save_) position = spin->pos();
    else spin->SetPos(position);
  }
}

// ---- building ----

void ConnectNotifications(QWidget* control, MessageTarget* owner) {
  // Each lambda has the control as its context, so the connection ends with the control. The owner
  // is held as a plain pointer and must stay valid as long as the control can signal.
  QWidget* w = control;
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    QObject::connect(button, &QAbstractButton::clicked, w, [=] { Notify(owner, w, BN_CLICKED); });
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // textChanged also fires when code sets the text, so filling a dialog sends EN_CHANGE.
    // Handlers must expect it during initialisation.
    QObject::connect(edit, &QLineEdit::textChanged, w, [=] { Notify(owner, w, EN_CHANGE); });
    w->installEventFilter(new FocusReporter(w, owner, EN_SETFOCUS, EN_KILLFOCUS));
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
    QObject::connect(text, &QPlainTextEdit::textChanged, w, [=] { Notify(owner, w, EN_CHANGE); });
    w->installEventFilter(new FocusReporter(w, owner, EN_SETFOCUS, EN_KILLFOCUS));
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // Only the user's choices are reported, as the program expects.
    QObject::connect(combo, &QComboBox::activated, w, [=] { Notify(owner, w, CBN_SELCHANGE); });
    if (combo->lineEdit())
      QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, w, [=] { Notify(owner, w, CBN_EDITCHANGE); });
    w->installEventFilter(new FocusReporter(w, owner, CBN_SETFOCUS, CBN_KILLFOCUS));
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    QObject::connect(list, &QListWidget::itemSelectionChanged, w, [=] {
      // The signal also fires when code changes the selection. The list's focus or a pressed mouse
      // button is taken as the sign that the user did it.
      if (list->hasFocus() || QApplication::mouseButtons() != Qt::NoButton) Notify(owner, w, LBN_SELCHANGE);
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, w, [=] { Notify(owner, w, LBN_DBLCLK); });
    w->installEventFilter(new FocusReporter(w, owner, LBN_SETFOCUS, LBN_KILLFOCUS));
  } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
    // A tree without root decoration plays the part of a list view and sends LVN codes; a
    // decorated one sends TVN codes. This is decided once, here, so the tree's style must be set
    // before it is connected.
    const bool report = tree->header() && !tree->rootIsDecorated();
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, w,
                     [=] { Notify(owner, w, report ? LVN_ITEMCHANGED : TVN_SELCHANGED); });
    QObject::connect(tree, &QTreeWidget::itemClicked, w, [=] { Notify(owner, w, NM_CLICK); });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, w, [=] { Notify(owner, w, NM_DBLCLK); });
    QObject::connect(tree->header(), &QHeaderView::sectionClicked, w, [=] { Notify(owner, w, LVN_COLUMNCLICK); });
  } else if (auto* tab = dynamic_cast<TabControl*>(w)) {
    tab->SetOnUserChange([=](int) { Notify(owner, w, TCN_SELCHANGE); });
  } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
    QObject::connect(header, &QHeaderView::sectionResized, w, [=] { Notify(owner, w, HDN_ITEMCHANGED); });
  } else if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
    owner->ConnectScrollControl(slider, slider->orientation() == Qt::Horizontal);
  } else if (auto* spin = dynamic_cast<SpinButton*>(w)) {
    // A spin button reports as a scroll bar does, with its new position inside the WM_VSCROLL
    // message, and not through WM_COMMAND.
    spin->SetOnChange([=](int pos) {
      owner->SendMessage(WM_VSCROLL, ScrollWParam(SB_THUMBPOSITION, pos), reinterpret_cast<LPARAM>(w));
    });
  }
}

namespace {

// A push button of an exactly placed template whose caption our fonts make
// wider than the template's room grows into free space beside it: about its
// centre, else to the right, else to the left; it stays as it is where any
// way would cover another control or leave the dialog.
void WidenCutButtons(const std::vector<QWidget*>& widgets, const QRect& dialog) {
  for (QWidget* w : widgets) {
    auto* push = qobject_cast<QPushButton*>(w);
    if (!push || push->text().isEmpty()) continue;
    // The number of pixels missing for the caption; zero or less means that it fits.
    const int extra = ButtonCaptionWidth(push) - push->width();
    if (extra <= 0) continue;
    const QRect r = push->geometry();
    // The ways are tried in this order. With 7 pixels missing, the first moves the left edge by 3
    // and the right by 4, so an odd pixel goes to the right.
    const QRect ways[] = {r.adjusted(-extra / 2, 0, extra - extra / 2, 0), r.adjusted(0, 0, extra, 0),
                          r.adjusted(-extra, 0, 0, 0)};
    for (const QRect& wider : ways) {
      // Group boxes are left out of the test because they surround the buttons inside them.
      // Geometries are read afresh, so a button widened earlier in the loop counts with its new
      // size.
      bool free = dialog.contains(wider);
      for (QWidget* other : widgets)
        if (free && other && other != w && !qobject_cast<QGroupBox*>(other) && other->geometry().intersects(wider))
          free = false;
      if (free) {
        push->setGeometry(wider);
        break;
      }
    }
  }
}

}  // namespace

// The groups returned are children of the parent but are not deleted with their buttons, so a
// caller that rebuilds must delete them itself. The owner may be null, which leaves the controls
// without notifications. *default_button_id is written only when a default button is found, so the
// caller sets it beforehand.
std::vector<QButtonGroup*> BuildTemplateControls(const DialogTemplate& t, QWidget* parent, MessageTarget* owner,
                                                 int* default_button_id) {
  std::vector<QButtonGroup*> groups;
  std::vector<QWidget*> widgets;
  QButtonGroup* radios = nullptr;
  const QFont font = parent->font();
  const bool exact = t.FullyPlaced();

  for (size_t i = 0; i < t.controls.size(); ++i) {
    const ControlTemplate& c = t.controls[i];
    if (c.id == 0 && (c.kind == "end" || c.kind == "row" || c.kind == "column" || c.kind == "skip")) {
      // A layout marker has no widget, but its null entry keeps widgets[i] in step with
      // t.controls[i], which the buddy lookup relies on.
      widgets.push_back(nullptr);
      if (c.kind == "end") radios = nullptr;
      continue;
    }
    QWidget* w = CreateControl(c, parent);
    widgets.push_back(w);
    if (c.kind == "radio") {
      // Consecutive radio buttons share a group until one carries "group" or another control comes
      // between. Row, column and skip markers do not break the run: radio, row, radio is one
      // group, while radio, label, radio makes two.
      if (!radios || c.Has("group")) {
        radios = new QButtonGroup(parent);
        radios->setExclusive(true);
        groups.push_back(radios);
      }
      radios->addButton(static_cast<QAbstractButton*>(w));
    } else {
      radios = nullptr;
    }
    if (c.kind == "button" && c.Has("default") && default_button_id) *default_button_id = c.id;
    // The buddy is the entry just before the spin button in the template, so the order of the two
    // matters. After a layout marker there is none.
    if (c.kind == "spin" && c.Has("autobuddy") && i > 0 && widgets[i - 1])
      static_cast<SpinButton*>(w)->SetBuddy(widgets[i - 1]);
    if (exact) {
      QRect r = DialogUnitsToPixels(QRect(c.x, c.y, c.cx, c.cy), font);
      // A combo box's height in a template includes its dropped list.
      if (qobject_cast<QComboBox*>(w)) r.setHeight(std::min(r.height(), w->sizeHint().height()));
      w->setGeometry(r);
      // Puts the frame beneath its siblings, so that it does not cover controls created before it
      // or take their clicks.
      if (qobject_cast<QGroupBox*>(w)) w->lower();
    }
    if (!exact) {
      // A size the template gives (a picture's frame) is the least the control takes.
      int width = 0, height = 0;
      if (std::sscanf(c.Value("size").c_str(), "%d,%d", &width, &height) == 2)
        w->setMinimumSize(DialogUnitsToPixels(QRect(0, 0, width, height), font).size());
      // A field for a few characters (a coefficient in a table) takes the
      // width the template gives, not a line edit's usual one.
      if (const int fixed = c.IntValue("width", 0); fixed > 0)
        w->setFixedWidth(DialogUnitsToPixels(QRect(0, 0, fixed, 8), font).width());
      // A list in a bar's strip: a few lines high, not a list's usual height.
      if (const int fixed = c.IntValue("height", 0); fixed > 0)
        w->setFixedHeight(DialogUnitsToPixels(QRect(0, 0, 4, fixed), font).height());
    }
    // An explicit hide lasts when the parent is shown; a child that was never hidden would appear
    // with it.
    if (c.Has("hidden")) w->setVisible(false);
    // Connected last, so changes made while the control is being created and sized are not
    // reported to the owner.
    if (owner) ConnectNotifications(w, owner);
  }
  if (!exact) ArrangeTemplateControls(t, widgets, parent);
  // Runs after the loop because each button is tested against the final places of all the others.
  if (exact) WidenCutButtons(widgets, DialogUnitsToPixels(QRect(0, 0, t.cx, t.cy), font));
  return groups;
}

// ---- Dialog ----

Dialog::Dialog(int template_id, QWidget* parent)
    : QDialog(parent), MessageTarget(this), template_id_(template_id) {
  // Id 0 means a dialog without a template, whose controls come from its own code.
  if (template_id_ != 0) template_ = CurrentResources().Dialog(template_id_);
}

Dialog::~Dialog() {
  if (QWidget* self = widget()) {
    // FocusReporter has no meta-object of its own, so findChildren cannot
    // tell it apart: look at every object.
    for (QObject* child : self->findChildren<QObject*>()) {
      if (auto* reporter = dynamic_cast<FocusReporter*>(child)) reporter->Detach();
    }
  }
}

bool Dialog::Build() {
  // Looked up at each build: a dialog built again after a language switch
  // takes the template of the language in force.
  if (template_id_ != 0) template_ = CurrentResources().Dialog(template_id_);
  // Tested before the old controls are deleted, so a failed rebuild leaves them in place.
  if (template_id_ != 0 && !template_) return false;
  for (QWidget* w : built_controls_) delete w;
  built_controls_.clear();
  // The groups belong to the dialog and not to the buttons, so deleting the buttons leaves them
  // behind.
  for (QButtonGroup* g : radio_groups_) delete g;
  radio_groups_.clear();
  // Qt refuses a second layout on a widget that already has one, so the old one must go before the
  // controls are arranged again.
  delete layout();
  built_ = true;
  if (!template_) return true;
  const DialogTemplate& t = *template_;
  // Must come before the controls are built: dialog units are measured from this font, and the
  // controls are created under it.
  setFont(TemplateFont(t, font()));
  setWindowTitle(ToQString(t.caption));
  // Comparing the children before and after finds all direct children the build adds, helper
  // widgets included. Those the dialog had already are not recorded, so a rebuild does not delete
  // them.
  const QList<QWidget*> before = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  default_button_id_ = 0;
  radio_groups_ = BuildTemplateControls(t, this, this, &default_button_id_);
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!before.contains(w)) built_controls_.push_back(w);
  if (t.Has("toolwindow")) setWindowFlag(Qt::Tool, true);
  if (t.FullyPlaced()) {
    QRect r = DialogUnitsToPixels(QRect(t.x, t.y, t.cx, t.cy), font());
    if (!t.has_rect) {
      // Without a size in the template, the rectangle grows to take in every control, and 8 pixels
      // are then added at the right and the bottom.
      for (QWidget* w : built_controls_) r = r.united(w->geometry());
      r.adjust(0, 0, 8, 8);
    }
    setFixedSize(r.size());
  } else {
    FitToContent();
  }
  // A label with no control to take its shortcut shows its text plainly.
  for (QWidget* w : built_controls_)
    if (auto* label = qobject_cast<QLabel*>(w); label && !label->buddy() && label->textFormat() != Qt::RichText)
      label->setText(WithoutMnemonics(label->text()));
  return true;
}

// Initialisation loads the fields by default. The callers here ignore the result.
bool Dialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void Dialog::FitToContent() {
  if (!layout() || (template_ && template_->FullyPlaced())) return;
  // The first values may have changed what the controls ask for. A combo
  // box keeps the width it first computed (before its items came) until it
  // shows: setting its policy again makes it measure them now.
  for (QComboBox* combo : findChildren<QComboBox*>()) {
    const QComboBox::SizeAdjustPolicy policy = combo->sizeAdjustPolicy();
    if (policy != QComboBox::AdjustToContentsOnFirstShow) continue;
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->setSizeAdjustPolicy(policy);
  }
  // Drops the cached size hints, so that sizeHint below measures the controls with their present
  // contents.
  layout()->invalidate();
  layout()->activate();
  QSize size = sizeHint();
  // A size the template gives is the least the dialog takes.
  if (template_ && template_->has_rect)
    size = size.expandedTo(DialogUnitsToPixels(QRect(0, 0, template_->cx, template_->cy), font()).size());
  size.setWidth(std::max(size.width(), CaptionWidth(this)));
  // Only a window of its own is limited to the screen; a page inside another window takes the
  // plain size.
  resize(isWindow() ? FitToScreen(this, size) : size);
}

void Dialog::InitAndFit() {
  // Qt marks a window resized by its code: the initialisation may give it
  // a size (one the user left, a design it scrolls).
  setAttribute(Qt::WA_Resized, false);
  // Build may already have resized the window and set the mark, which is why it is cleared just
  // before this call: afterwards it can only come from the initialisation.
  OnInitDialog();
  // The controls hold their first values now: the dialog opens at their
  // size, unless the initialisation chose one.
  if (!testAttribute(Qt::WA_Resized)) {
    FitToContent();
  } else if (layout() && template_ && !template_->FullyPlaced()) {
    // A size kept from an earlier session is never narrower than the controls.
    resize(size().expandedTo(QSize(sizeHint().width(), minimumSizeHint().height())));
  }
  // A dialog that was given a position, for example by its initialisation, keeps it.
  if (!testAttribute(Qt::WA_Moved)) CentreOverShownOwner();
}

void Dialog::CentreOverShownOwner() {
  // Qt centres a dialog over its owner's window even while that window is
  // hidden (a chooser lending only its sub-dialog): then the dialog opens
  // over the nearest shown window above it instead of at the screen's corner.
  QWidget* owner = parentWidget();
  // With the owner in view, Qt's own centring is right and nothing is done here.
  if (owner == nullptr || owner->window()->isVisible()) return;
  QWidget* shown = owner->window()->parentWidget();
  while (shown != nullptr && !shown->window()->isVisible()) shown = shown->window()->parentWidget();
  if (shown == nullptr) shown = QApplication::activeWindow();
  if (shown == nullptr || shown->window() == this) return;
  const QRect over = shown->window()->frameGeometry();
  QRect placed(QPoint(0, 0), size());
  // Centres the dialog on the other window's frame: 400 by 300 over a frame of 800 by 600 at (100,
  // 100) lands at (300, 250).
  placed.moveCenter(over.center());
  move(placed.topLeft());
}

int Dialog::DoModal() {
  // -1 tells a missing template apart from a dialog that the user cancelled.
  if (!Build()) return -1;
  result_code_ = IDCANCEL;
  InitAndFit();
  return exec();
}

bool Dialog::Create(QWidget* parent) {
  // A dialog built again under the same owner keeps its window: a new one
  // would be placed afresh, before the window manager gave it a frame.
  if (parent && (parent != parentWidget() || !(windowFlags() & Qt::Dialog)))
    setParent(parent, windowFlags() | Qt::Dialog);
  if (!Build()) return false;
  // The result reads as cancelled until done() stores another one. The call returns at once, so
  // callers learn the outcome later.
  result_code_ = IDCANCEL;
  InitAndFit();
  show();
  return true;
}

bool Dialog::CreateChild(QWidget* parent) {
  // Qt::Widget makes the dialog a page embedded in its parent. isWindow() is then false, and
  // keyPressEvent leaves Return and Escape to the window around it. The page is not fitted or
  // centred after its initialisation, unlike in Create.
  setParent(parent, Qt::Widget);
  if (!Build()) return false;
  OnInitDialog();
  show();
  return true;
}

void Dialog::DestroyWindow() {
  hide();
  // The deletion waits for the event loop, so a handler of this dialog may call this and still
  // return normally. The dialog must have been allocated with new.
  deleteLater();
}

void Dialog::EndDialog(int result) { done(result); }

void Dialog::done(int result) {
  // EndDialog also ends here, so the stored code is set before QDialog hides the window and a
  // modal exec() returns.
  result_code_ = result;
  QDialog::done(result);
}

// Qt calls reject() when the window is closed, so closing it runs the same OnCancel as the Cancel
// button. There is no loop, because OnCancel ends in done() and not in reject().
void Dialog::reject() { OnCancel(); }

void Dialog::OnOK() {
  // A refused field has already shown its message and taken the focus, so the dialog simply stays
  // open.
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

bool Dialog::UpdateData(bool save) {
  DataExchange dx(this, save);
  DoDataExchange(dx);
  // False means that a field was refused. Fields exchanged before it already hold their new
  // values, so a failed save can be partial.
  return !dx.failed();
}

void Dialog::BindNotify(int id, int code, std::function<void()> handler) {
  // The id is cut to the 16 bits that WM_COMMAND carries, so -1 is stored as 65535 and still
  // matches. Binding the same id and code again replaces the earlier handler.
  bindings_[{id & 0xFFFF, code}] = std::move(handler);
}

bool Dialog::RunBinding(int id, int code) {
  auto it = bindings_.find({id & 0xFFFF, code});
  if (it == bindings_.end()) return false;
  auto handler = it->second;  // the handler may rebind
  handler();
  return true;
}

bool Dialog::OnControlNotify(int id, int code) {
  // Bindings come first, so a handler bound to a click on IDOK replaces OnOK and must close the
  // dialog itself.
  if (RunBinding(id, code)) return true;
  if (code == BN_CLICKED && id == IDOK) {
    OnOK();
    return true;
  }
  if (code == BN_CLICKED && id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

QButtonGroup* Dialog::RadioGroupOf(int id) const {
  // Any button of the group will do, not just the first. An id that is missing or is no button
  // finds no group and gives null.
  QWidget* w = Item(id);
  for (QButtonGroup* g : radio_groups_)
    if (g->buttons().contains(qobject_cast<QAbstractButton*>(w))) return g;
  return nullptr;
}

std::string Dialog::ItemText(int id) const { return GetWindowText(Item(id)); }
void Dialog::SetItemText(int id, std::string_view text) { SetWindowText(Item(id), text); }
std::string Dialog::ItemPath(int id) const { return GetWindowPath(Item(id)); }
void Dialog::SetItemPath(int id, std::string_view path) { SetWindowPath(Item(id), path); }

int64_t Dialog::ItemInt(int id, bool* ok) const {
  int64_t v = 0;
  const bool good = ParseInt64(ItemText(id), &v);
  // The caller may pass null for ok, but then cannot tell a real 0 from text that is no valid
  // number.
  if (ok) *ok = good;
  return good ? v : 0;
}

void Dialog::SetItemInt(int id, int64_t value) { SetItemText(id, std::to_string(value)); }

int Dialog::IsButtonChecked(int id) const {
  auto* b = qobject_cast<QAbstractButton*>(Item(id));
  if (!b) return 0;
  if (auto* box = qobject_cast<QCheckBox*>(b); box && box->checkState() == Qt::PartiallyChecked) return 2;
  return b->isChecked() ? 1 : 0;
}

void Dialog::CheckButton(int id, int state) {
  auto* b = qobject_cast<QAbstractButton*>(Item(id));
  if (!b) return;
  if (auto* box = qobject_cast<QCheckBox*>(b); box && state == 2) {
    // A box must allow the third state before it can show it, and it goes on allowing it
    // afterwards.
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
    return;
  }
  QButtonGroup* g = b->group();
  // As in DataExchange::Radio, the group must stop being exclusive before its checked button can
  // be cleared.
  if (g && state == 0) g->setExclusive(false);
  b->setChecked(state != 0);
  if (g && state == 0) g->setExclusive(true);
}

void Dialog::CheckRadioButton(int first_id, int last_id, int id) {
  // Both ends belong to the range, and ids in it without a button are skipped. An id outside the
  // range leaves all of them unchecked.
  for (int i = first_id; i <= last_id; ++i) CheckButton(i, i == id ? 1 : 0);
}

void Dialog::EnableItem(int id, bool enable) {
  if (QWidget* w = Item(id)) w->setEnabled(enable);
}

void Dialog::ShowItem(int id, bool show) {
  if (QWidget* w = Item(id)) w->setVisible(show);
}

void Dialog::FocusItem(int id) {
  if (QWidget* w = Item(id)) w->setFocus();
}

void Dialog::BringToFront() {
  // The outermost page first: an inner page's tabs show only once its
  // holder does.
  std::vector<Dialog*> pages;
  for (QWidget* w = this; w != nullptr; w = w->parentWidget())
    if (auto* page = dynamic_cast<Dialog*>(w); page != nullptr && page->bring_to_front_) pages.push_back(page);
  // Pages were collected from the inside out, so going backwards starts with the outermost.
  for (auto it = pages.rbegin(); it != pages.rend(); ++it) (*it)->bring_to_front_();
}

void Dialog::RefuseItem(int id, const std::string& message) {
  // Checks run on pages not in front too (OK checks every page).
  BringToFront();
  ShowMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
  if (QWidget* c = Item(id)) {
    // Done after the message box has closed, since the box takes the focus while it is open.
    c->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(c)) edit->selectAll();
  }
}

bool Dialog::event(QEvent* event) {
  // Each opening asks for the dialog's hints after its first paint.
  if (event->type() == QEvent::Show && !event->spontaneous()) hints_due_ = true;
  // Message handlers see the event first, and one they take does not reach Qt. Show events from
  // the window system, as after minimising, do not ask for the hints again.
  if (TranslateEvent(event)) return true;
  return QDialog::event(event);
}

void Dialog::mousePressEvent(QMouseEvent* event) { QDialog::mousePressEvent(event); }
void Dialog::mouseReleaseEvent(QMouseEvent* event) { QDialog::mouseReleaseEvent(event); }
void Dialog::mouseDoubleClickEvent(QMouseEvent* event) { QDialog::mouseDoubleClickEvent(event); }
void Dialog::mouseMoveEvent(QMouseEvent* event) { QDialog::mouseMoveEvent(event); }
void Dialog::wheelEvent(QWheelEvent* event) { QDialog::wheelEvent(event); }

void Dialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  OnPaint(painter);
  if (hints_due_) {
    // Cleared before the timer starts, so further paints do not queue the hints twice. The timer
    // is tied to this dialog and does not fire once it is destroyed; the list is copied as it
    // stands now.
    hints_due_ = false;
    // The hint window opens after the paint, never inside it, beside the
    // window this dialog shows in.
    QTimer::singleShot(0, this, [this, hints = tutorial_hints_] {
      for (int hint : hints) ShowTutorialHint(hint, window());
    });
  }
}

void Dialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  SendSizeMessage();
}

void Dialog::keyPressEvent(QKeyEvent* event) {
  // A page inside another window (a tab's page, a bar) leaves Escape and
  // Return to the dialog around it: ending the page would only blank it.
  const bool dialog_key = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
                          event->key() == Qt::Key_Enter;
  if (!isWindow() && dialog_key) {
    // An ignored key event passes on to the parent widget, and so reaches the dialog around the
    // page.
    event->ignore();
    return;
  }
  switch (event->key()) {
    case Qt::Key_F1:
      ShowContextHelp();
      return;
    case Qt::Key_Escape:
      OnCancel();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      QWidget* focus = focusWidget();
      // Return belongs to the text in a multi-line field, so it must not press the default button.
      if (qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus)) break;
      // A push button that has the focus goes before the default button.
      if (auto* button = qobject_cast<QPushButton*>(focus); button && button->isEnabled() && button->isVisible()) {
        button->click();
        return;
      }
      const int id = default_button_id_ != 0 ? default_button_id_ : IDOK;
      QWidget* target = Item(id);
      // A disabled default button swallows the key, so Return cannot do what a click could not. A
      // missing button does not stop the message, and Return still works as OK in a dialog without
      // an OK button.
      if (target && !target->isEnabled()) return;
      // Sends the same message as a click on the button, so bindings and handlers need no separate
      // case for the keyboard.
      SendMessage(WM_COMMAND, MakeWParam(id, BN_CLICKED), reinterpret_cast<LPARAM>(target));
      return;
    }
    default:
      break;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace tebin
