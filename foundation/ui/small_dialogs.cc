#include "foundation/ui/small_dialogs.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <QApplication>
#include <QFileDialog>

#include "tebin/ui/dialog_texts.h"
#include "tebin/ui/qt_path.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/qt_text.h"

namespace tebin {
namespace {

// Truncated towards zero, then held to T's limits: a value outside them is
// never converted (that would be undefined) nor wrapped.
template <class T>
T TruncateInto(double value) {
  const double whole = std::trunc(value);
  if (whole <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (whole >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(whole);
}

// The layer reports focus changes of a dialog's controls to the dialog; a
// control still holding the focus when the dialog is destroyed would report
// to a dialog already half gone. Dropping the focus first reports it while
// the dialog is whole.
void DropFocus(QWidget* dialog) {
  if (QWidget* focused = dialog->focusWidget()) focused->clearFocus();
}

}  // namespace

double ParseLeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0;
  const char* begin = text.data() + i;
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value, std::chars_format::general);
  // No number, one too large to hold, "inf" or "nan": none of them is a value.
  if (error != std::errc() || end == begin || !std::isfinite(value)) return 0;
  return value;
}

// ---- CBusyDlg ----

CBusyDlg::CBusyDlg(QWidget* parent, std::string text) : Dialog(kTemplateId, parent), message(std::move(text)) {
  Create(parent);
}

CBusyDlg::~CBusyDlg() { DropFocus(this); }

bool CBusyDlg::OnInitDialog() {
  SetItemText(kMessageId, message);
  return true;
}

void CBusyDlg::OnCancel() {
  cancelled = 1;
  Dialog::OnCancel();
}

// ---- CInputDlg ----

CInputDlg::CInputDlg(QWidget* parent) : Dialog(kTemplateId, parent) {}

CInputDlg::~CInputDlg() { DropFocus(this); }

void CInputDlg::SetRange(int64_t minimum, int64_t maximum) {
  has_range_ = true;
  minimum_ = minimum;
  maximum_ = maximum;
}

bool CInputDlg::OnInitDialog() {
  setWindowTitle(ToQString(DialogText(title)));
  SetItemText(kPromptId, DialogText(prompt));
  return Dialog::OnInitDialog();
}

void CInputDlg::DoDataExchange(DataExchange& dx) { dx.Text(kValueId, value_text); }

void CInputDlg::ConvertValue() {
  value_double = ParseLeadingNumber(value_text);
  value_int32 = TruncateInto<int32_t>(value_double);
  value_int16 = TruncateInto<int16_t>(value_double);
  value_int8 = TruncateInto<int8_t>(value_double);
}

void CInputDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (has_range_) {
    // The whole text must be a whole number within the bounds.
    int64_t number = 0;
    if (!ParseInt64(value_text, &number) || number < minimum_ || number > maximum_) {
      DataExchange dx(this, true);
      dx.Fail(kValueId, FormatMessageArgs(LoadResString(kIdsParseIntRange),
                                          {std::to_string(minimum_), std::to_string(maximum_)}));
      return;
    }
  }
  ConvertValue();
  EndDialog(IDOK);
}

// ---- CYesNoAllDlg ----

CYesNoAllDlg::CYesNoAllDlg(QWidget* parent) : Dialog(kTemplateId, parent) {
  auto answer_with = [this](int value) {
    return [this, value] {
      answer = value;
      EndDialog(IDOK);
    };
  };
  BindCommand(kYesId, answer_with(kAnswerYes));
  BindCommand(kNoId, answer_with(kAnswerNo));
  BindCommand(kYesToAllId, answer_with(kAnswerYesToAll));
}

CYesNoAllDlg::~CYesNoAllDlg() { DropFocus(this); }

bool CYesNoAllDlg::OnInitDialog() {
  SetItemText(kQuestionId, question);
  return Dialog::OnInitDialog();
}

// ---- CFolderBrowser ----

int CFolderBrowser::Browse(QWidget* owner) {
  std::string caption = LoadResString(kIdsChooseFolder);
  if (caption.empty()) caption = "Selezionare una directory";
  const QString chosen = QFileDialog::getExistingDirectory(owner ? owner : QApplication::activeWindow(),
                                                           ToQString(caption), PathToQString(path),
                                                           QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return kCancelled;
  path = PathFromQString(chosen);
  if (path.back() != '/') path += '/';
  return kChosen;
}

}  // namespace tebin
