// The program's small notices: the authors box (170), the collaboration
// notice (167), the promotion notice (197) with its pages (198) and the
// start-up tips (201).
#pragma once

#include <QImage>

#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

// "Informazioni sugli Autori": the picture "Autori.wmf" of the program
// stretched over the client area; blank without it.
class CAuthorsDlg : public Dialog {
 public:
  explicit CAuthorsDlg(QWidget* parent = nullptr) : Dialog(res::kDlgAuthors, parent) {}
  bool has_picture() const { return !picture_.isNull(); }

 protected:
  bool OnInitDialog() override;
  void OnPaint(QPainter& painter) override;

 private:
  QImage picture_;
};

class CCollaborationDlg : public Dialog {
 public:
  explicit CCollaborationDlg(QWidget* parent = nullptr) : Dialog(res::kDlgCollaboration, parent) {}
};

// The promotion's three pages, cycling 1, 2, 3, 1 with "Pagina successiva".
class CPromotionDetailsDlg : public Dialog {
 public:
  explicit CPromotionDetailsDlg(QWidget* parent = nullptr);
  int page() const { return page_; }

 protected:
  bool OnInitDialog() override;

 private:
  void ShowPage(int page);
  int page_ = 1;
};

// The promotion notice; its check box writes [QUADRELLA] DisplayMsg at once.
class CPromotionDlg : public Dialog {
 public:
  explicit CPromotionDlg(QWidget* parent = nullptr);
  int display() const { return display_; }

 protected:
  bool OnInitDialog() override;

 private:
  int display_ = 1;
};

// The start-up tips; the caller stores show() into [Records]
// DisplayFirstMessage.
class CStartTipsDlg : public Dialog {
 public:
  explicit CStartTipsDlg(QWidget* parent = nullptr) : Dialog(res::kDlgStartTips, parent) {}
  int show_next_time() const { return show_; }

 protected:
  void DoDataExchange(DataExchange& dx) override { dx.Check(res::kCtlShowWindowNext, show_); }

 private:
  int show_ = 1;
};

}  // namespace tebin
