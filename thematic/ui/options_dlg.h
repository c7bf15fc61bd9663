// The thematic options dialog: common display settings, attribute names,
// and the outline width, text colour, font and data folder, on three pages.
// It edits a copy of the project's options; the opener takes them back only
// on IDOK.
#pragma once

#include <string>
#include <vector>

#include "thematic/engine/gis_project.h"
#include "thematic/ui/tabbed_dialog.h"
#include "tebin/res/dialog_ids.h"

class QTreeWidget;
class QTreeWidgetItem;
class QFont;

namespace tebin {

QFont ToQFont(const ThematicFont& f);
// Keeps the fields a QFont does not carry (escapement, precisions...).
void FromQFont(const QFont& q, ThematicFont* f);

class CGisDisplayPage : public Dialog {
 public:
  CGisDisplayPage();
  int ShowTownPoly = 0, ShowUserPoly = 0, ShowBackground = 0, ShowBoundary = 0, ShowText = 0, ShowCenter = 0;
  ColorRef DefBackground = 0, DefBoundary = 0;
  int UseDefault = 0;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  void UpdateEnabled();
};

class CGisAttributesPage : public Dialog {
 public:
  CGisAttributesPage() : Dialog(res::kDlgGisAttributes) {}
  std::vector<std::string> AttributeNames;

  void EditEntry(int row, const std::string& text);  // an accepted label edit
  void DeleteSelected();
  void SelectEntry(int row);
  int EntryCount() const;
  std::string EntryText(int row) const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  QTreeWidget* list() const;
  void AppendNew();
  bool filling_ = false;
};

class CGisMiscPage : public Dialog {
 public:
  CGisMiscPage();
  ThematicFont DefFont;
  ColorRef FontColor = 0;
  uint8_t BoundaryWidth = 1;
  std::string ArchiveFolder;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  void ChooseFont();
  void Browse();
  void UpdateSample();
};

class CGisOptionsDlg : public TabbedDialog {
 public:
  CGisOptionsDlg();
  void Load(const DisplayOptions& o);
  DisplayOptions Result() const;

  CGisDisplayPage display;
  CGisAttributesPage attributes;
  CGisMiscPage misc;
};

void RunOptionsCommand(CGisProject* project);

}  // namespace tebin
