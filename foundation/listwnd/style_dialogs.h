// The fill style dialog (2118, "Aspetto del riempimento") and the line
// style dialog (140, "Caratteristiche del tratto"). The caller sets the
// public values before DoModal and reads them after IDOK.
#pragma once

#include <QImage>

#include "foundation/listwnd/fill_style.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/control_ids.h"

namespace tebin {

// Takes the focus away from a dialog's controls while the dialog is still
// whole: a control losing the focus during the dialog's destruction would
// report to a half-destroyed owner.
void DropDialogFocus(QWidget* dialog);

class CFillStyleDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgFillStyle;
  enum : int {
    kStyleCombo = res::kCtlStyleBox,
    kBackSample = res::kCtlBackgroundColourLabel,
    kMainSample = res::kCtlMainSample,
    kChangeBack = res::kCtlFillStyleChange,
    kChangeMain = res::kCtlFillStyleMainColourChange,
    kTransparent = res::kCtlTransparent,
    kFillSample = res::kCtlFillStyleLabel,
  };

  explicit CFillStyleDlg(QWidget* parent = nullptr);
  ~CFillStyleDlg() override;

  FillStyle style;

  // The three samples as last drawn.
  const QImage& back_sample() const { return back_sample_; }
  const QImage& main_sample() const { return main_sample_; }
  const QImage& fill_sample() const { return fill_sample_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void ChangeColor(gdi::COLORREF* color);
  void DrawSamples();
  QImage SampleImage(int id) const;
  void Show(int id, const QImage& image);

  gdi::COLORREF back_ = gdi::RGB(255, 255, 255);
  gdi::COLORREF main_ = gdi::RGB(0, 0, 0);
  QImage back_sample_, main_sample_, fill_sample_;
};

class CLineStyleDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgLineStyle;
  enum : int {
    kRedBar = res::kCtlLineStyleRedBar,
    kGreenBar = res::kCtlLineStyleGreenBar,
    kBlueBar = res::kCtlLineStyleBlueBar,
    kWidthBar = res::kCtlLineStyleWidthBar,
    kRedText = res::kCtlLineStyleRedText,
    kGreenText = res::kCtlLineStyleGreenText,
    kBlueText = res::kCtlLineStyleBlueValue,
    kWidthText = res::kCtlLineStyleWidthValue,
    kSample = res::kCtlLineStyleSample,
    kNoColor = res::kCtlNoColor,
  };
  static constexpr int kMaxWidth = 35;

  explicit CLineStyleDlg(QWidget* parent = nullptr);
  ~CLineStyleDlg() override;

  gdi::COLORREF color = gdi::RGB(0, 0, 0);
  int width = 1;  // -1 after "&Nessun colore": no line

  // The sample as last drawn (it keeps what earlier draws left).
  const QImage& sample() const { return sample_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnHScroll(int code, int position, QWidget* bar) override;

 private:
  void DrawSample();

  QImage sample_;
  int drawn_width_ = -1;  // width of the line the sample holds, -1 none
};

}  // namespace tebin
