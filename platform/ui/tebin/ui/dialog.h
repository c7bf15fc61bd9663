// Dialogs built from templates, with data exchange and validation.
//
// A dialog class names its template and adds behaviour; it never places
// controls itself:
//
//   class ConfigDialog : public Dialog {
//    public:
//     ConfigDialog() : Dialog(144) { BindCommand(1081, [this] { Browse(); }); }
//     int load_last = 0, memory_kb = 2000;
//    protected:
//     void DoDataExchange(DataExchange& dx) override {
//       dx.Check(1407, load_last);
//       dx.Int(1063, memory_kb, 1000, 1000000000);   // range message when out of range
//     }
//   };
//   ConfigDialog dlg;  if (dlg.DoModal() == IDOK) ... dlg.memory_kb ...
//
// DoModal builds the controls, calls OnInitDialog (which moves the members
// into the controls with UpdateData(false)) and runs the dialog. Button 1
// (IDOK) calls OnOK: UpdateData(true) and, when every value passed, ends with
// IDOK; button 2 and Escape call OnCancel. Other controls report through
// OnControlNotify(id, code) (BN_CLICKED, EN_CHANGE, CBN_SELCHANGE, LBN_DBLCLK,
// NM_DBLCLK, TCN_SELCHANGE, ...) or through handlers bound with BindCommand /
// BindNotify; scroll bars and track bars through OnHScroll/OnVScroll; the
// program's private messages through OnMessage (tebin/ui/window.h). Enter
// presses the focused push button, else the template's default button even
// when it is hidden (as the templates expect), else IDOK. F1 shows the help
// topic in force (tebin/ui/help.h).
//
// Placement: when every control of the template has a position, controls go
// exactly there (dialog units converted with the dialog font's base units,
// DialogUnitsToPixels). Otherwise Qt's layouts arrange them by the rule of
// tebin/ui/dialog_layout.h, and the dialog opens at its natural size once
// OnInitDialog has filled its controls.
//
// Modeless: Create() builds, initialises and shows; DestroyWindow() hides and
// deletes later. Child dialogs (tab pages, bars): CreateChild(parent).
// Tests drive a dialog offscreen the same way: Create(), SetItemText(id, ...),
// ItemAs<QPushButton>(1)->click(), then read result_code() and the members;
// message boxes go to the RecordingHooks responder.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <QDialog>

#include "tebin/core/hooks.h"
#include "tebin/ui/controls.h"
#include "tebin/ui/resources.h"
#include "tebin/ui/window.h"

class QButtonGroup;
class QFont;

namespace tebin {

class Dialog;

// Dialog units -> pixels with the base units of `font` (average character
// width of the alphabet and the font's height), as dialog templates expect.
QRect DialogUnitsToPixels(const QRect& units, const QFont& font);
QSize DialogBaseUnits(const QFont& font);

// Fills %1..%9 of a message template with the arguments (cp1252).
std::string FormatMessageArgs(std::string_view text, std::initializer_list<std::string_view> args);

// Whole-number text -> integer of type T. The text may hold spaces around an
// optional sign and digits; anything else, or a value outside T's range,
// fails. The value is checked before it is narrowed, never wrapped.
template <class T>
bool ParseInteger(std::string_view text, T* out);
bool ParseInt64(std::string_view text, int64_t* out);
bool ParseReal(std::string_view text, double* out);
// A number as a person writes it: the fewest digits that read back as the
// same value of its type (0.8 for the float 0.8f, not 0.800000011920929),
// in plain notation, rounded to `decimals` places when that is not -1.
std::string NumberText(double value, bool single, int decimals = -1);

// The exchange between a dialog's members and its controls. Loading
// (saving() false) writes members into controls; saving reads and checks
// them, and on the first bad value shows the standard message, puts the
// focus on the control and makes every later call a no-op (failed()).
class DataExchange {
 public:
  DataExchange(Dialog* dialog, bool save) : dialog_(dialog), save_(save) {}

  bool saving() const { return save_; }
  bool failed() const { return failed_; }
  Dialog* dialog() const { return dialog_; }

  // Text, at most `max_chars` characters when above 0 ("Non digitare più di
  // %1 caratteri.").
  void Text(int id, std::string& value, int max_chars = 0);
  // A path, the file system's own bytes rather than cp1252 text: a folder
  // named "Citt\u00e0" is shown and comes back as itself.
  void Path(int id, std::string& path, int max_chars = 0);
  // A whole number within [minimum, maximum] and the range of T ("Digitare
  // un numero intero compreso tra %1 e %2."; "Digitare un numero intero."
  // for text that is no number).
  template <class T>
  void Int(int id, T& value, int64_t minimum = std::numeric_limits<T>::min(),
           int64_t maximum = static_cast<int64_t>(std::numeric_limits<T>::max()));
  // A decimal number, shown as NumberText writes it (with the decimals the
  // field's template gives).
  void Real(int id, double& value, double minimum = -std::numeric_limits<double>::max(),
            double maximum = std::numeric_limits<double>::max());
  void Real(int id, float& value, double minimum = -std::numeric_limits<float>::max(),
            double maximum = std::numeric_limits<float>::max());
  // Check box or push-like button: 0, 1 (or 2 for a three-state box).
  void Check(int id, int& state);
  // The radio group that starts with `first_id`: index of the checked
  // button, -1 for none.
  void Radio(int first_id, int& index);
  // Selected index of a combo box or list box (-1 none); scroll bar, slider,
  // progress or spin position.
  void Index(int id, int& index);
  void Position(int id, int& position);

  // A value that a control made in code holds (a colour button, a swatch):
  // loading calls (control.*put)(value), saving sets value to
  // (control.*take)(). Nothing happens when control `id` is missing or is
  // not a `Control`.
  template <class Control, class T, class Put, class Take>
  void Held(int id, T& value, Put put, Take take);

  // Shows `message` (cp1252) and stops the exchange at control `id`.
  void Fail(int id, const std::string& message);

 private:
  // Text and Path: `put` and `take` move the text, `count` measures it.
  template <class Put, class Take, class Count>
  void TextOf(int id, std::string& value, int max_chars, Put put, Take take, Count count);
  bool Int64(int id, int64_t* value, int64_t minimum, int64_t maximum);
  // `single`: the member is a float, shown with the digits a float holds.
  void RealValue(int id, double* value, double minimum, double maximum, bool single);
  QWidget* Control(int id);

  Dialog* dialog_;
  bool save_;
  bool failed_ = false;
};

class Dialog : public QDialog, public MessageTarget {
 public:
  // `template_id` 0 builds no controls (for dialogs made in code).
  explicit Dialog(int template_id, QWidget* parent = nullptr);
  ~Dialog() override;

  int template_id() const { return template_id_; }
  // The template, or null when missing (then the dialog has no controls and
  // DoModal returns -1, as a dialog that cannot be created).
  const DialogTemplate* dialog_template() const { return template_; }

  int DoModal();
  bool Create(QWidget* parent = nullptr);
  bool CreateChild(QWidget* parent);
  void DestroyWindow();
  void EndDialog(int result);
  bool built() const { return built_; }
  int result_code() const { return result_code_; }

  QWidget* Item(int id) const { return FindControl(this, id); }
  template <class T>
  T* ItemAs(int id) const { return qobject_cast<T*>(Item(id)); }
  std::string ItemText(int id) const;
  void SetItemText(int id, std::string_view cp1252);
  // The text as a path, the file system's own bytes (see DataExchange::Path).
  std::string ItemPath(int id) const;
  void SetItemPath(int id, std::string_view path);
  // The control's text as a whole number; *ok false when it is none.
  int64_t ItemInt(int id, bool* ok = nullptr) const;
  void SetItemInt(int id, int64_t value);
  int IsButtonChecked(int id) const;
  void CheckButton(int id, int state);
  // Checks `id` and clears the other radios with ids first..last.
  void CheckRadioButton(int first_id, int last_id, int id);
  void EnableItem(int id, bool enable);
  void ShowItem(int id, bool show);
  void FocusItem(int id);
  // Refuses what control `id` holds: the dialog comes to the front of the
  // pages holding it, a message box says what is expected, then the focus
  // goes back to the control with its text kept and selected.
  void RefuseItem(int id, const std::string& message);

  // A dialog shown as one page among others (a tab): `bring_to_front` makes
  // it the page in front. Set by whoever hosts the page.
  void SetBringToFront(std::function<void()> bring_to_front) { bring_to_front_ = std::move(bring_to_front); }
  // Makes this dialog, and every page dialog holding it, the page in front,
  // so that what a message about it names can be seen.
  void BringToFront();

  // Moves values between members and controls; false when a value failed.
  bool UpdateData(bool save_and_validate = true);

  // Handlers for control notifications: BindCommand for clicks (and menu
  // commands), BindNotify for any code.
  void BindCommand(int id, std::function<void()> handler) { BindNotify(id, BN_CLICKED, std::move(handler)); }
  void BindNotify(int id, int code, std::function<void()> handler);

  // The button group of the radio that starts the group holding `id`.
  QButtonGroup* RadioGroupOf(int id) const;

  // Tutorial hints shown, one after the other, after the first paint of
  // each opening of the dialog (tebin/ui/tutorial_hook.h).
  void SetTutorialHints(std::vector<int> hints) { tutorial_hints_ = std::move(hints); }

 protected:
  virtual bool OnInitDialog();
  virtual void DoDataExchange(DataExchange& dx) {}
  virtual void OnOK();
  virtual void OnCancel();
  // Control notifications; the default runs a bound handler, then IDOK and
  // IDCANCEL clicks.
  bool OnControlNotify(int id, int code) override;
  // Paint hook (help contexts are set here by several dialogs); the default
  // does nothing.
  virtual void OnPaint(QPainter& painter) {}

  // Builds the controls into this dialog now (called by DoModal/Create).
  bool Build();
  // Sizes an arranged dialog to its content (held to the screen for a
  // window); DoModal and Create call it once OnInitDialog filled the
  // controls. Exactly placed templates keep their size.
  void FitToContent();
  // OnInitDialog, then FitToContent unless OnInitDialog sized the window.
  void InitAndFit();
  void CentreOverShownOwner();
  // Runs the handler bound to (id, code); false when there is none.
  bool RunBinding(int id, int code);
  bool HasBinding(int id, int code) const { return bindings_.count({id & 0xFFFF, code}) != 0; }

  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Mouse input arrives as messages (OnLButtonDown...), never through these:
  // sealed, so that no class overrides one that would never be called.
  void mousePressEvent(QMouseEvent* event) final;
  void mouseReleaseEvent(QMouseEvent* event) final;
  void mouseDoubleClickEvent(QMouseEvent* event) final;
  void mouseMoveEvent(QMouseEvent* event) final;
  void wheelEvent(QWheelEvent* event) final;
  void reject() override;
  void done(int result) override;

 private:
  int template_id_;
  const DialogTemplate* template_ = nullptr;
  bool built_ = false;
  std::vector<QWidget*> built_controls_;
  int result_code_ = IDCANCEL;
  int default_button_id_ = 0;
  std::map<std::pair<int, int>, std::function<void()>> bindings_;
  std::vector<QButtonGroup*> radio_groups_;
  std::vector<int> tutorial_hints_;
  std::function<void()> bring_to_front_;
  bool hints_due_ = false;
};

// Builds the controls of `tmpl` into `parent`, wiring their notifications
// to `owner` (WM_COMMAND, WM_HSCROLL/WM_VSCROLL). Used by Dialog and by
// windows that host template controls (bars). Returns the radio groups made.
std::vector<QButtonGroup*> BuildTemplateControls(const DialogTemplate& tmpl, QWidget* parent,
                                                 MessageTarget* owner, int* default_button_id);
// Wires one control's notifications to `owner` (for controls made in code).
void ConnectNotifications(QWidget* control, MessageTarget* owner);

template <class T>
bool ParseInteger(std::string_view text, T* out) {
  static_assert(std::is_integral_v<T>);
  int64_t v;
  if (!ParseInt64(text, &v)) return false;
  if constexpr (std::is_unsigned_v<T>) {
    if (v < 0 || static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
  } else {
    if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        v > static_cast<int64_t>(std::numeric_limits<T>::max()))
      return false;
  }
  *out = static_cast<T>(v);
  return true;
}

template <class T>
void DataExchange::Int(int id, T& value, int64_t minimum, int64_t maximum) {
  static_assert(std::is_integral_v<T> && sizeof(T) <= 4, "stored numbers are at most 32 bits");
  // The type's own range bounds what the member can hold, whatever the caller asked.
  minimum = std::max<int64_t>(minimum, static_cast<int64_t>(std::numeric_limits<T>::min()));
  maximum = std::min<int64_t>(maximum, static_cast<int64_t>(std::numeric_limits<T>::max()));
  int64_t v = static_cast<int64_t>(value);
  if (Int64(id, &v, minimum, maximum) && save_) value = static_cast<T>(v);
}

template <class Control, class T, class Put, class Take>
void DataExchange::Held(int id, T& value, Put put, Take take) {
  if (failed_) return;
  auto* control = dynamic_cast<Control*>(dialog_->Item(id));
  if (control == nullptr) return;
  if (save_) {
    value = std::invoke(take, *control);
  } else {
    std::invoke(put, *control, value);
  }
}

}  // namespace tebin
