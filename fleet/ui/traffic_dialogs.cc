#include "fleet/ui/traffic_dialogs.h"

#include <ctime>

#include <QHeaderView>
#include <QTreeWidget>

#include "tebin/ui/qt_text.h"
#include "tebin/ui/resources.h"

namespace tebin {

namespace {

std::string Format(const char* fmt, const std::tm& tm) {
  char buf[16];
  const size_t n = std::strftime(buf, sizeof buf, fmt, &tm);
  return std::string(buf, n);
}

std::string RoadName(const TrafficLayer& layer, int road_code) {
  const TrafficLocation* loc = layer.Location(road_code);
  return loc ? loc->name : std::string();
}

void SetColumns(QTreeWidget* list, int name_width, int value_width) {
  if (!list) return;
  list->setColumnCount(2);
  list->setHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Valore")});
  list->setColumnWidth(0, name_width);
  list->setColumnWidth(1, value_width);
}

void AddRow(QTreeWidget* list, const std::string& name, const std::string& value) {
  auto* item = new QTreeWidgetItem(list);
  item->setText(0, ToQString(name));
  item->setText(1, ToQString(value));
}

int ClampClass(int c) { return c < 0 || c > 4 ? 0 : c; }

}  // namespace

std::vector<std::string> SplitTimeFields(int32_t time) {
  if (time == -1) return std::vector<std::string>(6);
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return std::vector<std::string>(6);
  return {Format("%d", tm), Format("%m", tm), Format("%Y", tm),
          Format("%H", tm), Format("%M", tm), Format("%S", tm)};
}

TrafficRows SituationRows(const TrafficLayer& layer, const TrafficEvent& s) {
  return {
      {"Ref", std::to_string(s.ref)},
      {"Description", s.description},
      {"Priority", std::to_string(s.priority)},
      {"Relevance", s.relevance},
      {"Status Flag", s.status_flag},
      {"Note", s.note},
      {"Source ID", std::to_string(s.source_id)},
      {"Road Code", s.messages.empty() ? std::string() : RoadName(layer, s.messages.front().road_code)},
  };
}

TrafficRows MessageRows(const TrafficLayer& layer, const TrafficMessage& m) {
  TrafficRows rows = {
      {"Ref", std::to_string(m.ref)},
      {"Data Object Code", layer.CodeText(layer.data_object_codes, m.data_object_code)},
      {"Phrase Code", layer.CodeText(layer.phrase_codes, m.phrase_code)},
      {"Description", m.description},
      {"Input Time", FormatTrafficTime(m.input_time)},
      {"Start Time", FormatTrafficTime(m.start_time)},
      {"Stop Time", FormatTrafficTime(m.stop_time)},
      {"Road Code", RoadName(layer, m.road_code)},
      {"Is Diversion Flag", m.is_diversion ? "Y" : "N"},
  };
  for (const TrafficAttribute& a : m.attributes)
    rows.emplace_back(layer.CodeText(layer.attribute_codes, a.code), a.value);
  return rows;
}

// ---- Information window -----------------------------------------------------

CTrafficInfoDlg::CTrafficInfoDlg(const TrafficLayer* layer, std::vector<TrafficEvent> situations,
                                 QWidget* parent)
    : Dialog(kTemplateId, parent), layer_(layer), situations_(std::move(situations)) {}

QTreeWidget* CTrafficInfoDlg::tree() const { return ItemAs<QTreeWidget>(kTree); }
QTreeWidget* CTrafficInfoDlg::list() const { return ItemAs<QTreeWidget>(kList); }

bool CTrafficInfoDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  SetColumns(list(), 100, 185);
  QTreeWidget* t = tree();
  if (!t) return true;
  t->setHeaderHidden(true);
  t->setIconSize(QSize(16, 16));
  // The icons are looked up once; the class kept on each item is what
  // counts when an icon resource is missing.
  QIcon icons[5];
  for (int i = 0; i < 5; ++i) icons[i] = CurrentResources().Icon(kClassIcons[i]);
  // The layer classifies its own situations; this copy is classified the
  // same way through a layer that holds only the copy.
  TrafficLayer view;
  view.attribute_codes = layer_->attribute_codes;
  view.data_object_codes = layer_->data_object_codes;
  view.situations = situations_;
  for (size_t s = 0; s < situations_.size(); ++s) {
    auto* top = new QTreeWidgetItem(t);
    const int sc = ClampClass(view.SituationClass(static_cast<int>(s)));
    top->setText(0, ToQString(situations_[s].description));
    top->setIcon(0, icons[sc]);
    top->setData(0, kClassRole, sc);
    for (size_t m = 0; m < situations_[s].messages.size(); ++m) {
      auto* child = new QTreeWidgetItem(top);
      const int mc = ClampClass(view.EventClass(static_cast<int>(s), static_cast<int>(m)));
      child->setText(0, ToQString(situations_[s].messages[m].description));
      child->setIcon(0, icons[mc]);
      child->setData(0, kClassRole, mc);
    }
  }
  QObject::connect(t, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelChanged(); });
  return true;
}

void CTrafficInfoDlg::OnSelChanged() {
  QTreeWidget* t = tree();
  if (list()) list()->clear();
  if (!t) return;
  QTreeWidgetItem* item = t->currentItem();
  if (!item) return;
  // Positions among the siblings, from the item up to the top level.
  std::vector<int> path;
  for (QTreeWidgetItem* i = item; i && path.size() < 3; i = i->parent()) {
    QTreeWidgetItem* parent = i->parent();
    path.insert(path.begin(), parent ? parent->indexOfChild(i) : t->indexOfTopLevelItem(i));
  }
  if (path.empty() || path[0] < 0 || static_cast<size_t>(path[0]) >= situations_.size()) return;
  const TrafficEvent& s = situations_[static_cast<size_t>(path[0])];
  if (path.size() == 1) {
    ShowRows(SituationRows(*layer_, s));
  } else if (path.size() == 2 && path[1] >= 0 && static_cast<size_t>(path[1]) < s.messages.size()) {
    ShowRows(MessageRows(*layer_, s.messages[static_cast<size_t>(path[1])]));
  }
}

void CTrafficInfoDlg::ShowRows(const TrafficRows& rows) {
  QTreeWidget* l = list();
  if (!l) return;
  for (const auto& [name, value] : rows) AddRow(l, name, value);
}

TrafficRows CTrafficInfoDlg::ShownRows() const {
  TrafficRows rows;
  QTreeWidget* l = list();
  if (!l) return rows;
  for (int i = 0; i < l->topLevelItemCount(); ++i)
    rows.emplace_back(FromQString(l->topLevelItem(i)->text(0)), FromQString(l->topLevelItem(i)->text(1)));
  return rows;
}

// ---- Properties dialog ----------------------------------------------------

CTrafficPropertiesDlg::CTrafficPropertiesDlg(TrafficLayer* layer, TrafficMessage message,
                                             uint32_t situation_ref, QWidget* parent)
    : Dialog(kTemplateId, parent), layer_(layer), message_(std::move(message)), situation_ref_(situation_ref) {
  BindCommand(kSituations, [this] { OnSituations(); });
}

bool CTrafficPropertiesDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  const TrafficMessage& m = message_;
  SetItemText(kRef, std::to_string(m.ref));
  SetItemText(kSitRef, std::to_string(situation_ref_));
  SetItemText(kDataObject, layer_->CodeText(layer_->data_object_codes, m.data_object_code));
  SetItemText(kPhrase, layer_->CodeText(layer_->phrase_codes, m.phrase_code));
  SetItemText(kRoad, RoadName(*layer_, m.road_code));
  SetItemText(kDescription, m.description);
  SetItemText(kIsDiversion, m.is_diversion ? "Y" : "N");
  const std::pair<int, int32_t> times[] = {
      {kInputFirst, m.input_time}, {kStartFirst, m.start_time}, {kStopFirst, m.stop_time}};
  for (const auto& [first, time] : times) {
    const std::vector<std::string> fields = SplitTimeFields(time);
    for (int i = 0; i < 6; ++i) SetItemText(first + i, fields[static_cast<size_t>(i)]);
  }
  QTreeWidget* list = ItemAs<QTreeWidget>(kAttributes);
  SetColumns(list, 285, 200);
  if (list)
    for (const TrafficAttribute& a : m.attributes)
      AddRow(list, layer_->CodeText(layer_->attribute_codes, a.code), a.value);
  return true;
}

void CTrafficPropertiesDlg::OnSituations() {
  if (layer_->busy || layer_->disabled) return;
  std::vector<TrafficEvent> copy;
  {
    TrafficInUse in_use(layer_);
    copy = layer_->situations;
  }
  CTrafficInfoDlg dlg(layer_, std::move(copy), this);
  if (show_info_) {
    show_info_(dlg);
  } else {
    dlg.DoModal();
  }
}

}  // namespace tebin
