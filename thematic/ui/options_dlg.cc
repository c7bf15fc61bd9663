#include "thematic/ui/options_dlg.h"

#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QShortcut>
#include <QTreeWidget>

#include "foundation/listwnd/color_controls.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/qt_text.h"
#include "thematic/ui/polygon_data_dlg.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {

QFont ToQFont(const ThematicFont& f) {
  QFont q(ToQString(f.face_name));
  if (f.height != 0) q.setPixelSize(std::clamp(f.height < 0 ? -f.height : f.height, 1, 1000));
  q.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight == 0 ? 400 : f.weight, 1, 1000)));
  q.setItalic(f.italic != 0);
  q.setUnderline(f.underline != 0);
  q.setStrikeOut(f.strike_out != 0);
  return q;
}

void FromQFont(const QFont& q, ThematicFont* f) {
  std::string face = FromQString(q.family());
  if (face.size() > 31) face.resize(31);  // the stored face name holds 31 bytes
  f->face_name = face;
  if (q.pixelSize() > 0) {
    f->height = -q.pixelSize();
  } else if (q.pointSize() > 0) {
    f->height = -(q.pointSize() * 96 + 36) / 72;
  }
  f->weight = std::clamp(static_cast<int>(q.weight()), 1, 1000);
  f->italic = q.italic() ? 1 : 0;
  f->underline = q.underline() ? 1 : 0;
  f->strike_out = q.strikeOut() ? 1 : 0;
}

namespace {

CColorButton* ColourButton(Dialog* d, int id) { return dynamic_cast<CColorButton*>(d->Item(id)); }

}  // namespace

// ---- CGisDisplayPage -----------------------------------------------------------

CGisDisplayPage::CGisDisplayPage() : Dialog(res::kDlgGisDisplay) {
  RegisterColorControls();
  BindCommand(res::kCtlShowEachPolygon, [this] { UpdateEnabled(); });
  BindCommand(res::kCtlUseTheseSettings, [this] { UpdateEnabled(); });
}

bool CGisDisplayPage::OnInitDialog() {
  Dialog::OnInitDialog();
  UpdateEnabled();
  return true;
}

void CGisDisplayPage::UpdateEnabled() {
  const bool common = IsButtonChecked(res::kCtlUseTheseSettings) != 0;
  for (int id : {res::kCtlDrawGroup, res::kCtlShowGroup, res::kCtlTownBoundaries, res::kCtlUserDefinedPolygons,
                 res::kCtlBackground, res::kCtlOutline, res::kCtlGisDisplayName, res::kCtlCentreTownsOnly,
                 res::kCtlBackgroundColour, res::kCtlOutlineColour, res::kCtlBackgroundLabel,
                 res::kCtlOutlineLabel})
    EnableItem(id, common);
}

void CGisDisplayPage::DoDataExchange(DataExchange& dx) {
  int use = UseDefault != 0 ? 1 : 0;
  dx.Radio(res::kCtlShowEachPolygon, use);
  if (dx.saving() && !dx.failed()) UseDefault = use == 1 ? 1 : 0;
  dx.Check(res::kCtlTownBoundaries, ShowTownPoly);
  dx.Check(res::kCtlUserDefinedPolygons, ShowUserPoly);
  dx.Check(res::kCtlBackground, ShowBackground);
  dx.Check(res::kCtlOutline, ShowBoundary);
  dx.Check(res::kCtlGisDisplayName, ShowText);
  dx.Check(res::kCtlCentreTownsOnly, ShowCenter);
  ExchangeColour(dx, 3948, DefBackground);
  ExchangeColour(dx, 3949, DefBoundary);
}

// ---- CGisAttributesPage ----------------------------------------------------------

QTreeWidget* CGisAttributesPage::list() const { return ItemAs<QTreeWidget>(res::kCtlGisAttributesNameList); }

bool CGisAttributesPage::OnInitDialog() {
  if (QTreeWidget* l = list()) {
    filling_ = true;
    l->clear();
    l->setColumnCount(1);
    l->setHeaderHidden(true);
    l->setEditTriggers(QAbstractItemView::DoubleClicked);
    for (const std::string& name : AttributeNames) {
      auto* item = new QTreeWidgetItem(l, {ToQString(name)});
      item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    filling_ = false;
    AppendNew();
    QObject::connect(l, &QTreeWidget::itemChanged, l, [this, l](QTreeWidgetItem* item, int) {
      if (filling_) return;
      if (l->indexOfTopLevelItem(item) == l->topLevelItemCount() - 1 &&
          FromQString(item->text(0)) != NewEntryText())
        AppendNew();
    });
    auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), l, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(del, &QShortcut::activated, l, [this] { DeleteSelected(); });
    auto* ins = new QShortcut(QKeySequence(Qt::Key_Insert), l, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(ins, &QShortcut::activated, l, [l] {
      const auto selected = l->selectedItems();
      if (selected.size() == 1) l->editItem(selected[0], 0);
    });
  }
  return Dialog::OnInitDialog();
}

void CGisAttributesPage::AppendNew() {
  QTreeWidget* l = list();
  if (l == nullptr) return;
  filling_ = true;
  auto* item = new QTreeWidgetItem(l, {ToQString(NewEntryText())});
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  filling_ = false;
}

void CGisAttributesPage::EditEntry(int row, const std::string& text) {
  QTreeWidget* l = list();
  if (l != nullptr && row >= 0 && row < l->topLevelItemCount()) l->topLevelItem(row)->setText(0, ToQString(text));
}

void CGisAttributesPage::SelectEntry(int row) {
  QTreeWidget* l = list();
  if (l != nullptr && row >= 0 && row < l->topLevelItemCount()) l->setCurrentItem(l->topLevelItem(row));
}

void CGisAttributesPage::DeleteSelected() {
  QTreeWidget* l = list();
  if (l == nullptr) return;
  for (int i = l->topLevelItemCount() - 2; i >= 0; --i) {
    if (l->topLevelItem(i)->isSelected()) delete l->takeTopLevelItem(i);
  }
}

int CGisAttributesPage::EntryCount() const {
  QTreeWidget* l = list();
  return l == nullptr ? 0 : l->topLevelItemCount();
}

std::string CGisAttributesPage::EntryText(int row) const {
  QTreeWidget* l = list();
  if (l == nullptr || row < 0 || row >= l->topLevelItemCount()) return {};
  return FromQString(l->topLevelItem(row)->text(0));
}

void CGisAttributesPage::DoDataExchange(DataExchange& dx) {
  if (!dx.saving() || dx.failed() || list() == nullptr) return;
  std::vector<std::string> names;
  for (int i = 0; i + 1 < EntryCount(); ++i) names.push_back(EntryText(i));
  AttributeNames = std::move(names);
}

// ---- CGisMiscPage ------------------------------------------------------------------

CGisMiscPage::CGisMiscPage() : Dialog(res::kDlgGisMisc) {
  RegisterColorControls();
  BindCommand(res::kCtlGisMiscChange, [this] { ChooseFont(); });
  BindCommand(res::kCtlGisMiscBrowse, [this] { Browse(); });
  OnMessage(CColorButton::kColorButtonChanged, [this](WPARAM, LPARAM) {
    UpdateSample();
    return LRESULT{0};
  });
}

bool CGisMiscPage::OnInitDialog() {
  Dialog::OnInitDialog();
  UpdateSample();
  return true;
}

void CGisMiscPage::DoDataExchange(DataExchange& dx) {
  dx.Int(res::kCtlOutlineWidthEdit, BoundaryWidth, 1, 255);
  ExchangeColour(dx, 3987, FontColor);
  dx.Text(res::kCtlDefaultFolderDataEdit, ArchiveFolder);
}

void CGisMiscPage::UpdateSample() {
  auto* sample = ItemAs<QLabel>(res::kCtlFontLabel);
  if (sample == nullptr) return;
  const CColorButton* b = ColourButton(this, res::kCtlTextColourColour);
  const ColorRef c = b != nullptr ? b->color() : FontColor;
  sample->setFont(ToQFont(DefFont));
  sample->setText(ToQString(DefFont.face_name));
  sample->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  sample->setStyleSheet(QString("QLabel { color: rgb(%1,%2,%3); background: palette(window); }")
                            .arg(RedOf(c))
                            .arg(GreenOf(c))
                            .arg(BlueOf(c)));
}

void CGisMiscPage::ChooseFont() {
  QFont font = ToQFont(DefFont);
  if (RunFontDialog(font, this) != IDOK) return;
  FromQFont(font, &DefFont);
  UpdateSample();
}

void CGisMiscPage::Browse() {
  std::string folder = ItemText(res::kCtlDefaultFolderDataEdit);
  if (RunFolderDialog(folder, GisMessage(res::kStrChooseFolder, "Selezionare una directory"), this) != IDOK) return;
  SetItemText(res::kCtlDefaultFolderDataEdit, folder);
}

// ---- CGisOptionsDlg -------------------------------------------------------------------

CGisOptionsDlg::CGisOptionsDlg() : TabbedDialog(res::kDlgGisOptions) {
  AddPage(&display, "Visualizzazione");
  AddPage(&attributes, "Attributi");
  AddPage(&misc, "Varie");
  SetTutorial(32);
}

void CGisOptionsDlg::Load(const DisplayOptions& o) {
  display.ShowTownPoly = o.ShowTownPoly;
  display.ShowUserPoly = o.ShowUserPoly;
  display.ShowBackground = o.ShowBackground;
  display.ShowBoundary = o.ShowBoundary;
  display.ShowText = o.ShowText;
  display.ShowCenter = o.ShowCenter;
  display.DefBackground = o.DefBackground;
  display.DefBoundary = o.DefBoundary;
  display.UseDefault = o.UseDefault;
  attributes.AttributeNames = o.AttributeNames;
  misc.DefFont = o.DefFont;
  misc.FontColor = o.FontColor;
  misc.BoundaryWidth = o.BoundaryWidth == 0 ? 1 : o.BoundaryWidth;
  misc.ArchiveFolder = o.ArchiveFolder;
}

DisplayOptions CGisOptionsDlg::Result() const {
  DisplayOptions o;
  auto bit = [](int v) { return static_cast<uint8_t>(v != 0 ? 1 : 0); };
  o.ShowTownPoly = bit(display.ShowTownPoly);
  o.ShowUserPoly = bit(display.ShowUserPoly);
  o.ShowBackground = bit(display.ShowBackground);
  o.ShowBoundary = bit(display.ShowBoundary);
  o.ShowText = bit(display.ShowText);
  o.ShowCenter = bit(display.ShowCenter);
  o.DefBackground = display.DefBackground;
  o.DefBoundary = display.DefBoundary;
  o.UseDefault = bit(display.UseDefault);
  o.AttributeNames = attributes.AttributeNames;
  o.DefFont = misc.DefFont;
  o.FontColor = misc.FontColor;
  o.BoundaryWidth = misc.BoundaryWidth;
  o.ArchiveFolder = misc.ArchiveFolder;
  return o;
}

void RunOptionsCommand(CGisProject* project) {
  CGisOptionsDlg dlg;
  dlg.Load(project->GetOptions());
  if (dlg.DoModal() == IDOK) project->SetOptions(dlg.Result());
}

}  // namespace tebin
