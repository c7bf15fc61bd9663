#include "thematic/ui/polygon_data_dlg.h"

#include <QHeaderView>
#include <QShortcut>
#include <QTreeWidget>

#include "foundation/listwnd/color_controls.h"
#include "tebin/ui/dialog_texts.h"
#include "tebin/ui/qt_text.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

std::string AttributeText(const std::vector<std::string>& names, int number) {
  if (number >= 1 && static_cast<size_t>(number) <= names.size()) return names[static_cast<size_t>(number - 1)];
  return DialogText("Campo") + " " + std::to_string(number);
}

std::string NewEntryText() { return DialogText("< Nuovo >"); }

// ---- CPolygonValuesPage -----------------------------------------------------

QTreeWidget* CPolygonValuesPage::list() const { return ItemAs<QTreeWidget>(res::kCtlPolygonValuesAttributesList); }

bool CPolygonValuesPage::OnInitDialog() {
  QTreeWidget* l = list();
  if (l != nullptr) {
    filling_ = true;
    l->clear();
    l->setColumnCount(2);
    l->setHeaderLabels({ToQString(DialogText("Valore")), ToQString(DialogText("Nome"))});
    l->header()->setSectionsClickable(false);
    l->setColumnWidth(0, 160);
    l->setColumnWidth(1, 90);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setEditTriggers(QAbstractItemView::DoubleClicked);
    for (size_t i = 0; i < Values.size(); ++i) {
      auto* item = new QTreeWidgetItem(l, {ToQString(Values[i]),
                                           ToQString(AttributeText(AttributeNames, static_cast<int>(i) + 1))});
      item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    filling_ = false;
    AppendNewRow();
    QObject::connect(l, &QTreeWidget::itemChanged, l,
                     [this](QTreeWidgetItem* item, int column) { OnItemChanged(item, column); });
    auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), l, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(del, &QShortcut::activated, l, [this] { DeleteSelectedRow(); });
    auto* ins = new QShortcut(QKeySequence(Qt::Key_Insert), l, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(ins, &QShortcut::activated, l, [l] {
      const auto selected = l->selectedItems();
      if (selected.size() == 1) l->editItem(selected[0], 0);
    });
  }
  return Dialog::OnInitDialog();
}

void CPolygonValuesPage::AppendNewRow() {
  QTreeWidget* l = list();
  if (l == nullptr) return;
  filling_ = true;
  const int number = l->topLevelItemCount() + 1;
  auto* item = new QTreeWidgetItem(l, {ToQString(NewEntryText()), ToQString(AttributeText(AttributeNames, number))});
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  filling_ = false;
}

void CPolygonValuesPage::OnItemChanged(QTreeWidgetItem* item, int column) {
  QTreeWidget* l = list();
  if (filling_ || l == nullptr || column != 0) return;
  const int row = l->indexOfTopLevelItem(item);
  if (row == l->topLevelItemCount() - 1 && FromQString(item->text(0)) != NewEntryText()) AppendNewRow();
}

void CPolygonValuesPage::EditRow(int row, const std::string& text) {
  QTreeWidget* l = list();
  if (l == nullptr || row < 0 || row >= l->topLevelItemCount()) return;
  l->topLevelItem(row)->setText(0, ToQString(text));
}

void CPolygonValuesPage::SelectRow(int row) {
  QTreeWidget* l = list();
  if (l == nullptr || row < 0 || row >= l->topLevelItemCount()) return;
  l->setCurrentItem(l->topLevelItem(row));
}

void CPolygonValuesPage::Renumber(int from) {
  QTreeWidget* l = list();
  filling_ = true;
  for (int i = from; i < l->topLevelItemCount(); ++i)
    l->topLevelItem(i)->setText(1, ToQString(AttributeText(AttributeNames, i + 1)));
  filling_ = false;
}

void CPolygonValuesPage::DeleteSelectedRow() {
  QTreeWidget* l = list();
  if (l == nullptr) return;
  const auto selected = l->selectedItems();
  if (selected.size() != 1) return;
  const int row = l->indexOfTopLevelItem(selected[0]);
  if (row < 0 || row == l->topLevelItemCount() - 1) return;
  delete l->takeTopLevelItem(row);
  Renumber(row);
}

int CPolygonValuesPage::RowCount() const {
  QTreeWidget* l = list();
  return l == nullptr ? 0 : l->topLevelItemCount();
}

std::string CPolygonValuesPage::RowText(int row, int column) const {
  QTreeWidget* l = list();
  if (l == nullptr || row < 0 || row >= l->topLevelItemCount()) return {};
  return FromQString(l->topLevelItem(row)->text(column));
}

void CPolygonValuesPage::DoDataExchange(DataExchange& dx) {
  dx.Text(res::kCtlPolygonValuesNameEdit, Name);
  dx.Int(res::kCtlPolygonValuesPriorityEdit, Priority, 0, 255);
  if (dx.saving() && !dx.failed()) {
    std::vector<std::string> out;
    for (int i = 0; i + 1 < RowCount(); ++i) out.push_back(RowText(i, 0));
    Values = std::move(out);
  }
}

// ---- CPolygonLookPage -------------------------------------------------------

CPolygonLookPage::CPolygonLookPage() : Dialog(res::kDlgPolygonLook) {
  RegisterColorControls();
  for (int id : {res::kCtlBackground, res::kCtlOutline, res::kCtlPolygonLookName,
                 res::kCtlCentreTownsOnly})
    BindCommand(id, [this] { Changed(); });
  BindNotify(res::kCtlOutlineWidthEdit, EN_CHANGE, [this] { Changed(); });
  OnMessage(CColorButton::kColorButtonChanged, [this](WPARAM, LPARAM) {
    Changed();
    return LRESULT{0};
  });
}

bool CPolygonLookPage::OnInitDialog() {
  loading_ = true;
  const bool r = Dialog::OnInitDialog();
  loading_ = false;
  return r;
}

void CPolygonLookPage::DoDataExchange(DataExchange& dx) {
  dx.Check(res::kCtlBackground, Fill);
  dx.Check(res::kCtlOutline, Outline);
  dx.Check(res::kCtlPolygonLookName, ShowName);
  dx.Check(res::kCtlCentreTownsOnly, Centre);
  dx.Int(res::kCtlHorizontalEdit, TextDx, -600, 600);
  dx.Int(res::kCtlVerticalEdit, TextDy, -600, 600);
  dx.Int(res::kCtlOutlineWidthEdit, LineWidth, 1, 255);
  ExchangeColour(dx, res::kCtlBackgroundColour, BackColor);
  ExchangeColour(dx, res::kCtlOutlineColour, LineColor);
}

// ---- CPolygonDataDlg ---------------------------------------------------------

CPolygonDataDlg::CPolygonDataDlg() : TabbedDialog(res::kDlgPolygonData) {
  AddPage(&values, "Dati");
  AddPage(&look, "Aspetto");
  SetTutorial(30);
}

void CPolygonDataDlg::Load(const PolygonData& d, const std::vector<std::string>& names) {
  values.Name = d.Name;
  values.Values = d.Values;
  values.AttributeNames = names;
  values.Priority = d.Priority;
  look.BackColor = d.BackColor;
  look.LineColor = d.LineColor;
  look.Fill = d.Fill;
  look.Outline = d.Outline;
  look.ShowName = d.ShowName;
  look.Centre = d.Centre;
  look.TextDx = d.TextDx;
  look.TextDy = d.TextDy;
  look.LineWidth = d.LineWidth;
}

PolygonData CPolygonDataDlg::Result() const {
  PolygonData d;
  d.Name = values.Name;
  d.Values = values.Values;
  d.Priority = values.Priority;
  d.BackColor = look.BackColor;
  d.LineColor = look.LineColor;
  d.Fill = look.Fill != 0;
  d.Outline = look.Outline != 0;
  d.ShowName = look.ShowName != 0;
  d.Centre = look.Centre != 0;
  d.TextDx = look.TextDx;
  d.TextDy = look.TextDy;
  d.LineWidth = look.LineWidth;
  return d;
}

void RunPolygonDataCommand(CGisProject* project) {
  if (project->Selection.empty()) return;
  const int index = project->Selection.front();
  if (index < 0 || static_cast<size_t>(index) >= project->Polygons.size()) return;
  CPolygonDataDlg dlg;
  dlg.Load(project->GetPolygonData(index), project->AttributeNames);
  if (dlg.DoModal() != IDOK) return;
  project->SetPolygonData(index, dlg.Result(), dlg.appearance_changed());
}

}  // namespace tebin
