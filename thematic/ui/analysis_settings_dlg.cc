#include "thematic/ui/analysis_settings_dlg.h"

#include "foundation/listwnd/color_controls.h"
#include "thematic/ui/tutorial_hook.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

namespace {

CColorButton* ColourButton(Dialog* d, int id) { return dynamic_cast<CColorButton*>(d->Item(id)); }

}  // namespace

// ---- CProgressiveDlg ---------------------------------------------------------

CProgressiveDlg::CProgressiveDlg() : Dialog(res::kDlgGisProgressive) {
  RegisterColorControls();
  BindNotify(res::kCtlGisProgressiveNumberStepsEdit, EN_CHANGE, [this] {
    int64_t steps = 0;
    if (!loading_ && ParseInt64(ItemText(res::kCtlGisProgressiveNumberStepsEdit), &steps) && steps >= 2) Recompute();
  });
  OnMessage(CColorButton::kColorButtonChanged, [this](WPARAM, LPARAM) {
    if (!loading_) Recompute();
    return LRESULT{0};
  });
}

bool CProgressiveDlg::OnInitDialog() {
  loading_ = true;
  Dialog::OnInitDialog();
  if (!analysis.Colors.empty()) {
    if (auto* b = ColourButton(this, res::kCtlStartColourColour)) b->SetColor(analysis.Colors.front());
    // The colour number Steps, or the last one the record has.
    const size_t last = std::min<size_t>(analysis.Steps == 0 ? 1 : analysis.Steps, analysis.Colors.size()) - 1;
    if (auto* b = ColourButton(this, res::kCtlEndColourColour)) b->SetColor(analysis.Colors[last]);
  }
  if (auto* list = dynamic_cast<CColorListBox*>(Item(res::kCtlGisProgressiveColours))) {
    list->ResetColors();
    const size_t n = std::min<size_t>(analysis.Steps, analysis.Colors.size());
    for (size_t i = 0; i < n; ++i) list->AddColor(analysis.Colors[i]);
  }
  loading_ = false;
  return true;
}

void CProgressiveDlg::DoDataExchange(DataExchange& dx) {
  dx.Real(res::kCtlGisProgressiveStartValueEdit, analysis.StartValue);
  dx.Real(res::kCtlEndValueEdit, analysis.EndValue);
  dx.Int(res::kCtlGisProgressiveNumberStepsEdit, analysis.Steps, 2, 500);
  int modify = analysis.ModifyPoly;
  dx.Check(res::kCtlGiveEachPolygon, modify);
  if (dx.saving() && !dx.failed()) analysis.ModifyPoly = modify != 0 ? 1 : 0;
}

bool CProgressiveDlg::Validate() {
  if (!UpdateData(true)) return false;
  if (!(analysis.StartValue < analysis.EndValue)) {
    ShowMessageBox(GisMessage(res::kStrStartBelowEnd, "Il valore iniziale dev'essere minore del valore finale!"),
                   MB_OK | MB_ICONSTOP);
    FocusItem(3871);
    return false;
  }
  return true;
}

void CProgressiveDlg::Recompute() {
  if (!Validate()) return;
  CColorButton* first = ColourButton(this, res::kCtlStartColourColour);
  CColorButton* last = ColourButton(this, res::kCtlEndColourColour);
  auto* list = dynamic_cast<CColorListBox*>(Item(res::kCtlGisProgressiveColours));
  if (first == nullptr || last == nullptr || list == nullptr) return;
  list->ResetColors();
  for (ColorRef c : StepColours(first->color(), last->color(), analysis.Steps)) {
    if (!list->AddColor(c)) {
      ShowMessageBox(GisMessage(res::kStrNoMemory, "Memoria insufficiente!"), MB_OK | MB_ICONSTOP);
      break;
    }
  }
}

void CProgressiveDlg::OnOK() {
  if (!Validate()) return;
  if (auto* list = dynamic_cast<CColorListBox*>(Item(res::kCtlGisProgressiveColours))) {
    // A record whose colours fall short of its steps gets them recomputed,
    // so that every step has a colour.
    if (list->colors().size() != analysis.Steps) Recompute();
    if (list->colors().size() != analysis.Steps) return;
    analysis.Colors = list->colors();
  }
  EndDialog(IDOK);
}

// ---- CDotsDlg / CCirclesDlg -----------------------------------------------------

CDotsDlg::CDotsDlg() : Dialog(res::kDlgGisDots) { RegisterColorControls(); }

void CDotsDlg::DoDataExchange(DataExchange& dx) {
  dx.Real(res::kCtlGisDotsValueDotEdit, analysis.Value);
  dx.Int(res::kCtlGisDotsDotDiameterEdit, analysis.Width);
  ExchangeColour(dx, 3960, analysis.Color);
}

CCirclesDlg::CCirclesDlg() : Dialog(res::kDlgGisCircles) { RegisterColorControls(); }

void CCirclesDlg::DoDataExchange(DataExchange& dx) {
  dx.Real(res::kCtlGisCirclesValuePixelEdit, analysis.Value);
  ExchangeColour(dx, 3961, analysis.Background);
  ExchangeColour(dx, 3962, analysis.Boundary);
}

void CProgressiveDlg::OnPaint(QPainter&) { ShowThematicTutorialOnce(&painted_, 31); }
void CDotsDlg::OnPaint(QPainter&) { ShowThematicTutorialOnce(&painted_, 31); }
void CCirclesDlg::OnPaint(QPainter&) { ShowThematicTutorialOnce(&painted_, 31); }

void RunProgressiveCommand(CGisProject* project) {
  CProgressiveDlg dlg;
  dlg.analysis = project->ProgressiveDefaults;
  if (dlg.DoModal() == IDOK) project->SetProgressiveDefaults(dlg.analysis);
}

void RunDotsCommand(CGisProject* project) {
  CDotsDlg dlg;
  dlg.analysis = project->DotsDefaults;
  if (dlg.DoModal() == IDOK) project->SetDotsDefaults(dlg.analysis);
}

void RunCirclesCommand(CGisProject* project) {
  CCirclesDlg dlg;
  dlg.analysis = project->CirclesDefaults;
  if (dlg.DoModal() == IDOK) project->SetCirclesDefaults(dlg.analysis);
}

}  // namespace tebin
