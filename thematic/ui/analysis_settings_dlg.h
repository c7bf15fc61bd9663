// Settings dialogs of the three analyses: each edits a copy of one record;
// the record's Attribute is neither shown nor changed.
#pragma once

#include "thematic/engine/analysis.h"
#include "thematic/engine/gis_project.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/string_ids.h"

namespace tebin {


class CProgressiveDlg : public Dialog {
 public:
  CProgressiveDlg();
  ProgressiveAnalysis analysis;
  // Recomputes the step colours from the two colour buttons (after a
  // validation of the fields).
  void Recompute();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnOK() override;
  void OnPaint(QPainter&) override;

 private:
  bool Validate();
  bool loading_ = false;
  bool painted_ = false;
};

class CDotsDlg : public Dialog {
 public:
  CDotsDlg();
  DotsAnalysis analysis;

 protected:
  void DoDataExchange(DataExchange& dx) override;
  void OnPaint(QPainter&) override;

 private:
  bool painted_ = false;
};

class CCirclesDlg : public Dialog {
 public:
  CCirclesDlg();
  CirclesAnalysis analysis;

 protected:
  void DoDataExchange(DataExchange& dx) override;
  void OnPaint(QPainter&) override;

 private:
  bool painted_ = false;
};

// "Progressivo", "Puntini", "Cerchi": the project's default of that kind.
void RunProgressiveCommand(CGisProject* project);
void RunDotsCommand(CGisProject* project);
void RunCirclesCommand(CGisProject* project);

}  // namespace tebin
