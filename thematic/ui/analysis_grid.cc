#include "thematic/ui/analysis_grid.h"

#include <algorithm>

#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "tebin/ui/controls.h"
#include "tebin/ui/dialog_texts.h"
#include "tebin/ui/qt_text.h"
#include "thematic/ui/analysis_settings_dlg.h"
#include "thematic/ui/polygon_data_dlg.h"
#include "thematic/ui/tutorial_hook.h"
#include "tebin/res/control_ids.h"

namespace tebin {

// ---- AnalysisGridModel ------------------------------------------------------------

int AnalysisGridModel::RowKind(int row) const {
  return row >= 0 && row < RowCount() ? a.kinds[static_cast<size_t>(row)] : 0;
}

int AnalysisGridModel::RowCellCount(int row) const {
  switch (RowKind(row)) {
    case kProgressiveAnalysis:
      return ProgressiveInUse() ? 1 : 0;
    case kDotsAnalysis:
      return static_cast<int>(a.dots_layers.size());
    case kCirclesAnalysis:
      return static_cast<int>(a.circles_layers.size());
    default:
      return 0;
  }
}

int AnalysisGridModel::CellAttribute(int row, int i) const {
  if (i < 0 || i >= RowCellCount(row)) return 0;
  switch (RowKind(row)) {
    case kProgressiveAnalysis:
      return a.progressive_layer.Attribute;
    case kDotsAnalysis:
      return a.dots_layers[static_cast<size_t>(i)].Attribute;
    case kCirclesAnalysis:
      return a.circles_layers[static_cast<size_t>(i)].Attribute;
    default:
      return 0;
  }
}

void AnalysisGridModel::Normalize() {
  auto& kinds = a.kinds;
  // 1. A chosen kind still waiting for its attribute goes to the bottom.
  for (int r = 0; r + 1 < RowCount(); ++r) {
    if (kinds[static_cast<size_t>(r)] != 0 && RowCellCount(r) == 0) {
      const int32_t k = kinds[static_cast<size_t>(r)];
      kinds.erase(kinds.begin() + r);
      kinds.push_back(k);
      break;
    }
  }
  auto zero = std::find(kinds.begin(), kinds.end(), 0);
  if (zero == kinds.end()) {
    // 2. An input row while fewer than three kinds are in use.
    if (kinds.size() < 3 && (kinds.empty() || RowCellCount(RowCount() - 1) > 0)) kinds.push_back(0);
  } else if (kinds.size() >= 2) {
    // 3. The input row is the last, and only when the row above is complete.
    kinds.erase(zero);
    kinds.push_back(0);
    if (RowCellCount(RowCount() - 2) == 0) kinds.pop_back();
  }
}

void AnalysisGridModel::ClearKindData(int kind) {
  if (kind == kProgressiveAnalysis) a.progressive_layer.Clear();
  if (kind == kDotsAnalysis) a.dots_layers.clear();
  if (kind == kCirclesAnalysis) a.circles_layers.clear();
}

void AnalysisGridModel::SetRowKind(int row, int kind) {
  if (row < 0 || row >= RowCount() || kind < 0 || kind > 3) return;
  const int old = RowKind(row);
  if (kind != 0) {
    // Each kind appears at most once.
    for (int r = 0; r < RowCount(); ++r)
      if (r != row && RowKind(r) == kind) return;
    if (old == kind) return;
    ClearKindData(old);
    a.kinds[static_cast<size_t>(row)] = kind;
  } else if (old != 0) {
    ClearKindData(old);
    a.kinds.erase(a.kinds.begin() + row);
    Normalize();
  }
}

void AnalysisGridModel::SetCell(int row, int column, int attribute) {
  const int kind = RowKind(row);
  const int count = RowCellCount(row);
  if (kind == 0 || column < 0 || column > count || attribute < 0 || attribute > 65535) return;
  const auto attr = static_cast<uint16_t>(attribute);
  if (attribute != 0) {
    if (kind == kProgressiveAnalysis) {
      a.progressive_layer = a.progressive_defaults;
      a.progressive_layer.Attribute = attr;
    } else if (kind == kDotsAnalysis) {
      if (a.dots_layers.size() <= static_cast<size_t>(column)) a.dots_layers.resize(static_cast<size_t>(column) + 1);
      a.dots_layers[static_cast<size_t>(column)] = a.dots_defaults;
      a.dots_layers[static_cast<size_t>(column)].Attribute = attr;
    } else {
      if (a.circles_layers.size() <= static_cast<size_t>(column))
        a.circles_layers.resize(static_cast<size_t>(column) + 1);
      a.circles_layers[static_cast<size_t>(column)] = a.circles_defaults;
      a.circles_layers[static_cast<size_t>(column)].Attribute = attr;
    }
  } else if (column < count) {
    if (kind == kProgressiveAnalysis) a.progressive_layer.Clear();
    if (kind == kDotsAnalysis) a.dots_layers.erase(a.dots_layers.begin() + column);
    if (kind == kCirclesAnalysis) a.circles_layers.erase(a.circles_layers.begin() + column);
  }
  Normalize();
}

std::vector<std::pair<std::string, int>> AnalysisGridModel::ChooserEntries(int row, int column) const {
  std::vector<std::pair<std::string, int>> out{{DialogText("< Nessuno >"), 0}};
  if (column == 0) {
    static const char* const kNames[] = {"", "Progressivo", "Puntini", "Cerchio"};
    for (int k = 1; k <= 3; ++k) {
      if (std::find(a.kinds.begin(), a.kinds.end(), k) == a.kinds.end()) out.emplace_back(DialogText(kNames[k]), k);
    }
    return out;
  }
  const int last = static_cast<int>(std::min<size_t>(names.size(), 65515)) + 20;
  for (int n = 1; n <= last; ++n) {
    bool used = false;
    for (int i = 0; i < RowCellCount(row); ++i) used = used || CellAttribute(row, i) == n;
    if (!used) out.emplace_back(AttributeText(names, n), n);
  }
  return out;
}

void AnalysisGridModel::RemoveEmptyRows() {
  for (int r = RowCount() - 1; r >= 0; --r) {
    if (RowCellCount(r) == 0) a.kinds.erase(a.kinds.begin() + r);
  }
}

void AnalysisGridModel::ApplyProgressiveDefault(const ProgressiveAnalysis& p) {
  a.progressive_defaults = p;
  if (ProgressiveInUse()) {
    const uint16_t attribute = a.progressive_layer.Attribute;
    a.progressive_layer = p;
    a.progressive_layer.Attribute = attribute;
  }
}

void AnalysisGridModel::ApplyDotsDefault(const DotsAnalysis& d) {
  a.dots_defaults = d;
  if (!a.dots_layers.empty()) {
    a.dots_layers[0].Value = d.Value;
    a.dots_layers[0].Width = d.Width;
    a.dots_layers[0].Color = d.Color;
  }
}

void AnalysisGridModel::ApplyCirclesDefault(const CirclesAnalysis& c) {
  a.circles_defaults = c;
  if (!a.circles_layers.empty()) {
    a.circles_layers[0].Value = c.Value;
    a.circles_layers[0].Background = c.Background;
    a.circles_layers[0].Boundary = c.Boundary;
  }
}

// ---- CAnalysisGrid --------------------------------------------------------------

CAnalysisGrid::CAnalysisGrid(AnalysisGridModel* model, QWidget* parent)
    : QWidget(parent), model_(model), chooser_(new QListWidget(this)) {
  SetControlId(chooser_, kChooserId);
  chooser_->setFont(font());
  chooser_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // it is as wide as its entries
  chooser_->hide();
  QObject::connect(chooser_, &QListWidget::itemClicked, chooser_, [this](QListWidgetItem* item) {
    Choose(item->data(Qt::UserRole).toInt());
  });
  model_->Normalize();
  Measure();
}

void CAnalysisGrid::Measure() {
  const QFontMetrics metrics(font());
  int header = 0;
  for (int kind = 0; kind <= 3; ++kind)
    header = std::max(header, metrics.horizontalAdvance(ToQString(HeaderText(kind))));
  header_width_ = std::max(static_cast<int>(kHeaderWidth), header + kCellTextMargins);
  row_height_ = std::max(static_cast<int>(kRowHeight), metrics.height() + 2 + 4);  // a cell's text margins
  // Every entry a chooser can offer: the kinds of a grid without any, and
  // the attributes of a row without cells.
  AnalysisGridModel every;
  every.names = model_->names;
  std::vector<std::pair<std::string, int>> entries = every.ChooserEntries(0, 0);
  for (auto& entry : every.ChooserEntries(0, 1)) entries.push_back(std::move(entry));
  int cell = metrics.horizontalAdvance(ToQString(EmptyCellText()));
  chooser_->clear();
  for (const auto& entry : entries) {
    cell = std::max(cell, metrics.horizontalAdvance(ToQString(entry.first)));
    chooser_->addItem(ToQString(entry.first));
  }
  cell_width_ = std::max(static_cast<int>(kCellWidth), cell + kCellTextMargins);
  const int scroll_bar = chooser_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, chooser_);
  chooser_width_ = std::max(static_cast<int>(kChooserSize),
                            chooser_->sizeHintForColumn(0) + 2 * chooser_->frameWidth() + scroll_bar);
  chooser_->clear();
  updateGeometry();
}

void CAnalysisGrid::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    chooser_->setFont(font());
    Measure();
  }
}

QSize CAnalysisGrid::sizeHint() const {
  return QSize(std::max(header_width_ + 3 * cell_width_ + kChooserSize / 3, header_width_ + chooser_width_),
               3 * row_height_ + kChooserSize);
}

QSize CAnalysisGrid::minimumSizeHint() const {
  return QSize(std::max(header_width_ + 2 * cell_width_, header_width_ + chooser_width_), 3 * row_height_);
}

void CAnalysisGrid::OpenChooser(int row, int column) {
  chooser_row_ = row;
  chooser_column_ = column;
  int left = column == 0 ? 0 : header_width_ + (column - 1) * cell_width_;
  int top = (row + 1) * row_height_;
  if (top + kChooserSize > height()) {
    left += header_width_;
    top = std::max(0, height() - 5 - kChooserSize);
  }
  // Wholly inside the grid, which clips its children.
  left = std::max(0, std::min(left, width() - chooser_width_));
  chooser_->setGeometry(left, top, chooser_width_, kChooserSize);
  chooser_->clear();
  for (const auto& [text, data] : model_->ChooserEntries(row, column)) {
    auto* item = new QListWidgetItem(ToQString(text), chooser_);
    item->setData(Qt::UserRole, data);
  }
  chooser_->show();
  chooser_->raise();
}

void CAnalysisGrid::Choose(int data) {
  chooser_->hide();
  if (chooser_column_ == 0) {
    model_->SetRowKind(chooser_row_, data);
  } else if (chooser_column_ > 0) {
    model_->SetCell(chooser_row_, chooser_column_ - 1, data);
  }
  update();
}

void CAnalysisGrid::EditRowDefaults(int row) {
  auto run = [this](Dialog& d) { return run_settings ? run_settings(d) : d.DoModal(); };
  switch (model_->RowKind(row)) {
    case kProgressiveAnalysis: {
      CProgressiveDlg dlg;
      dlg.analysis = model_->a.progressive_defaults;
      if (run(dlg) == IDOK) model_->ApplyProgressiveDefault(dlg.analysis);
      break;
    }
    case kDotsAnalysis: {
      CDotsDlg dlg;
      dlg.analysis = model_->a.dots_defaults;
      if (run(dlg) == IDOK) model_->ApplyDotsDefault(dlg.analysis);
      break;
    }
    case kCirclesAnalysis: {
      CCirclesDlg dlg;
      dlg.analysis = model_->a.circles_defaults;
      if (run(dlg) == IDOK) model_->ApplyCirclesDefault(dlg.analysis);
      break;
    }
    default:
      break;
  }
}

void CAnalysisGrid::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const int row = p.y() / row_height_;
  const bool on_row = p.y() >= 0 && row < model_->RowCount();
  if (event->button() == Qt::RightButton) {
    if (!chooser_->isVisible() && on_row) EditRowDefaults(row);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (chooser_->isVisible()) {
    if (!chooser_->geometry().contains(p)) chooser_->hide();
    return;
  }
  if (!on_row) return;
  if (p.x() < header_width_) {
    OpenChooser(row, 0);
  } else if (model_->RowKind(row) != 0) {
    const int c = (p.x() - header_width_) / cell_width_;
    const int count = model_->RowCellCount(row);
    if (c < count || (c == 0 && count == 0)) OpenChooser(row, c + 1);
  }
}

std::string CAnalysisGrid::HeaderText(int kind) {
  static const char* const kHeaders[] = {"Formato", "Colori", "Puntini", "Cerchi"};
  return DialogText(kHeaders[std::clamp(kind, 0, 3)]);
}

std::string CAnalysisGrid::EmptyCellText() { return DialogText("Attributo"); }

void CAnalysisGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().base());
  for (int r = 0; r < model_->RowCount(); ++r) {
    const int top = r * row_height_;
    const int kind = model_->RowKind(r);
    QRect header(0, top, header_width_, row_height_);
    painter.setPen(kind == 0 ? Qt::DashLine : Qt::SolidLine);
    painter.drawRect(header.adjusted(1, 1, -2, -2));
    painter.drawText(header, Qt::AlignCenter, ToQString(HeaderText(kind)));
    const int cells = model_->RowCellCount(r);
    for (int i = 0; i < cells; ++i) {
      QRect cell(header_width_ + i * cell_width_, top, cell_width_, row_height_);
      painter.setPen(Qt::SolidLine);
      painter.drawRect(cell.adjusted(1, 1, -2, -2));
      painter.drawText(cell.adjusted(6, 2, -8, -4), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       ToQString(AttributeText(model_->names, model_->CellAttribute(r, i))));
    }
    if (kind != 0 && cells == 0) {
      QRect cell(header_width_, top, cell_width_, row_height_);
      painter.setPen(Qt::DashLine);
      painter.drawRect(cell.adjusted(1, 1, -2, -2));
      painter.drawText(cell, Qt::AlignCenter, ToQString(EmptyCellText()));
    }
  }
}

// ---- CGisAnalysisDlg ----------------------------------------------------------

bool CGisAnalysisDlg::OnInitDialog() {
  const PlaceholderSlot slot = TakePlaceholder(this, res::kCtlGisAnalysisPlace, QRect(10, 10, 300, 200));
  grid_ = new CAnalysisGrid(&model, this);
  SetControlId(grid_, 3306);
  slot.Put(grid_);
  return Dialog::OnInitDialog();
}

void CGisAnalysisDlg::OnPaint(QPainter&) { ShowThematicTutorialOnce(&painted_, 27); }

void CGisAnalysisDlg::OnOK() {
  model.RemoveEmptyRows();
  EndDialog(IDOK);
}

void RunAnalysisCommand(CGisProject* project) {
  CGisAnalysisDlg dlg;
  dlg.model.a = project->GetAnalyses();
  dlg.model.names = project->AttributeNames;
  if (dlg.DoModal() == IDOK) project->SetAnalyses(dlg.model.a);
}

}  // namespace tebin
