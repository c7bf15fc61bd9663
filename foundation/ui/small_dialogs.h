// Small dialogs many parts of the program share: a modeless progress note
// with a cancel button (template 127), a request for one value (2048), a
// yes / no / yes-to-all question (190) and a folder chooser.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {

// Shown at once, modeless, with the message. "Annulla" or Escape closes it
// and sets `cancelled`; the owner polls the flag while it works and deletes
// the dialog at the end.
class CBusyDlg : public Dialog {
 public:
  enum { kTemplateId = res::kDlgBusy, kMessageId = res::kCtlMessage };

  CBusyDlg(QWidget* parent, std::string message);
  ~CBusyDlg() override;

  std::string message;
  int cancelled = 0;

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
};

// Asks for one value. The caller may change `title` and `prompt` before
// DoModal. On "OK" the text is kept in `value_text` and read as a decimal
// number (text that is no number gives 0): `value_double` holds it, and the
// three integers take it truncated towards zero, each first checked against
// its own width and held to its limits when outside (never wrapped). A
// caller that needs a whole number within bounds sets them with SetRange:
// "OK" then refuses anything else with the standard range message.
class CInputDlg : public Dialog {
 public:
  enum { kTemplateId = res::kDlgInput, kPromptId = res::kCtlInputLabel, kValueId = res::kCtlInputEdit };

  explicit CInputDlg(QWidget* parent = nullptr);
  ~CInputDlg() override;

  std::string value_text;
  std::string title = "Richiesta di input";
  std::string prompt = "Inserisci il valore";
  double value_double = 0;
  int32_t value_int32 = 0;
  int16_t value_int16 = 0;
  int8_t value_int8 = 0;

  void SetRange(int64_t minimum, int64_t maximum);

  // The conversion "OK" applies to `value_text` (exposed for tests and for
  // callers that fill the dialog's values themselves).
  void ConvertValue();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnOK() override;

 private:
  bool has_range_ = false;
  int64_t minimum_ = 0;
  int64_t maximum_ = 0;
};

// The leading decimal number of `text` as the C library's atof reads it
// (spaces, a sign, digits with an optional point and exponent); 0 when the
// text starts with no number or the number is not finite.
double ParseLeadingNumber(std::string_view text);

// A question answered with "&Si" (answer 6), "&No" (7) or "Si &tutti" (13),
// each closing the dialog as confirmed; Escape leaves the answer 0 and
// reports a cancel.
class CYesNoAllDlg : public Dialog {
 public:
  enum { kTemplateId = res::kDlgYesNoAll, kQuestionId = res::kCtlQuestion, kYesId = res::kCtlYes, kNoId = res::kCtlNo, kYesToAllId = res::kCtlYesToAll };
  enum { kAnswerYes = 6, kAnswerNo = 7, kAnswerYesToAll = 13 };

  explicit CYesNoAllDlg(QWidget* parent = nullptr);
  ~CYesNoAllDlg() override;

  std::string question;
  int answer = 0;

 protected:
  bool OnInitDialog() override;
};

// Lets the user pick a folder, starting from `path`; a choice replaces it
// (ending with '/').
class CFolderBrowser {
 public:
  enum { kChosen = 1, kCancelled = 2 };
  enum : uint32_t { kIdsChooseFolder = res::kStrChooseFolder };

  explicit CFolderBrowser(std::string start = {}) : path(std::move(start)) {}

  // kChosen or kCancelled. `owner` defaults to the active window.
  int Browse(QWidget* owner = nullptr);

  std::string path;
};

}  // namespace tebin
