#include "view/styles/road_style_dlg.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "foundation/listwnd/style_dialogs.h"
#include "view/styles/sample_label.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/qt_text.h"
#include "foundation/util/settings.h"
#include "tebin/res/string_ids.h"

namespace tebin {

namespace {

// A scroll bar whose steps stay what the dialog set: the scroll area sets
// its steps (the page to the viewport) whenever it lays itself out, after any
// resize handler of ours has run.
class FixedStepScrollBar final : public QScrollBar {
 public:
  FixedStepScrollBar(Qt::Orientation orientation, int single, int page)
      : QScrollBar(orientation), single_(single), page_(page) {
    setSingleStep(single);
    setPageStep(page);
  }

 protected:
  void sliderChange(SliderChange change) override {
    if (change == SliderStepsChange) {
      if (singleStep() != single_) setSingleStep(single_);
      if (pageStep() != page_) setPageStep(page_);
    }
    QScrollBar::sliderChange(change);
  }

 private:
  int single_;
  int page_;
};

// The dialog's contents when its window is smaller than its design: steps
// of 40 and 70 pixels across, 20 and 40 down.
class ContentsScroller final : public QScrollArea {
 public:
  explicit ContentsScroller(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBar(new FixedStepScrollBar(Qt::Horizontal, 40, 70));
    setVerticalScrollBar(new FixedStepScrollBar(Qt::Vertical, 20, 40));
  }
};

// White ground; the pen as a horizontal line across the middle half; a red
// frame inset by 2 on the selected cell.
void DrawCell(gdi::DeviceContext& dc, const gdi::Rect& r, const RoadStyleCell& cell, bool selected) {
  dc.FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, gdi::Brush::Solid(gdi::RGB(255, 255, 255)));
  if (cell.width != -1) {
    const int y = (r.top + r.bottom) / 2;
    const int width = r.right - r.left;
    dc.SelectObject(gdi::Pen(gdi::PS_SOLID, cell.width, cell.color));
    dc.MoveTo(r.left + width / 4, y);
    dc.LineTo(r.left + 3 * width / 4, y);
  }
  if (selected) {
    dc.SelectObject(gdi::Pen(gdi::PS_SOLID, 1, gdi::RGB(255, 0, 0)));
    dc.SelectStockBrush(gdi::NULL_BRUSH);
    dc.Rectangle(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
  }
}

}  // namespace

CRoadStyleDlg::CRoadStyleDlg(RoadStyleTable* table, std::string save_folder, std::string mapset_file,
                             QWidget* parent)
    : Dialog(kTemplateId, parent),
      table_(table),
      save_folder_(std::move(save_folder)),
      mapset_file_(std::move(mapset_file).substr(0, 260)) {
  BindCommand(kSave, [this] { Save(); });
  BindCommand(kModify, [this] { ModifySelectedCell(); });
  BindCommand(kConfirm, [this] { Confirm(); });
}

CRoadStyleDlg::~CRoadStyleDlg() = default;

bool CRoadStyleDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  opening_cells_ = table_->cells();
  const std::vector<std::string> scales = ReadScaleList(mapset_file_);
  for (int i = 0; i < RoadStyleTable::kZoomTexts; ++i) {
    if (auto* combo = ItemAs<QComboBox>(kZoomCombos[i])) {
      if (!scales.empty()) combo->clear();
      for (const std::string& s : scales) combo->addItem(ToQString(s));
    }
    SetItemText(kZoomCombos[i], table_->ZoomText(i));
  }
  for (int i = 0; i < kCells; ++i) {
    if (QWidget* cell = Item(kFirstCell + i)) cell->installEventFilter(this);
    PaintCell(i);
  }
  if (QWidget* confirm = Item(kConfirm)) confirm->installEventFilter(this);
  MakeScrollable();
  return true;
}

void CRoadStyleDlg::MakeScrollable() {
  const QSize design = size();
  auto* contents = new QWidget;
  for (QObject* child : children()) {
    auto* control = qobject_cast<QWidget*>(child);
    if (!control || control->isWindow()) continue;
    const QRect place = control->geometry();
    const bool hidden = control->testAttribute(Qt::WA_WState_ExplicitShowHide) && control->isHidden();
    control->setParent(contents);  // hides it
    control->setGeometry(place);
    control->setVisible(!hidden);
  }
  // The controls as the template's arrangement left them may reach past the
  // window's size: the contents hold them all.
  const QRect used = contents->childrenRect();
  const QSize whole = design.expandedTo(QSize(used.right() + 8, used.bottom() + 8));
  contents->setFixedSize(whole);
  auto* scroller = new ContentsScroller(this);
  scroller->setWidget(contents);
  delete layout();  // the template's arrangement of the controls moved away
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroller);
  setMinimumSize(0, 0);
  setMaximumSize(whole);
  resize(whole.boundedTo(design.expandedTo(QSize(800, 500))));
}

void CRoadStyleDlg::PaintCell(int index) {
  const RoadStyleCell& cell = table_->cell(index / RoadStyleTable::kColumns, index % RoadStyleTable::kColumns);
  const bool selected = index == selected_;
  cell_images_[index] = PaintSampleLabel(Item(kFirstCell + index), [&](gdi::DeviceContext& dc, const gdi::Rect& r) {
    DrawCell(dc, r, cell, selected);
  });
}

void CRoadStyleDlg::SelectCell(int index) {
  const int previous = selected_;
  selected_ = index >= 0 && index < kCells ? index : -1;
  if (previous >= 0) PaintCell(previous);
  if (selected_ >= 0) PaintCell(selected_);
}

void CRoadStyleDlg::ClearSelectedCell() {
  if (selected_ < 0) return;
  table_->set_cell(selected_ / RoadStyleTable::kColumns, selected_ % RoadStyleTable::kColumns, {0, -1});
  PaintCell(selected_);
}

void CRoadStyleDlg::ModifySelectedCell() {
  if (selected_ < 0) return;
  const int row = selected_ / RoadStyleTable::kColumns;
  const int column = selected_ % RoadStyleTable::kColumns;
  CLineStyleDlg dlg(this);
  dlg.color = table_->cell(row, column).color;
  dlg.width = table_->cell(row, column).width;
  if (dlg.DoModal() != IDOK) return;
  table_->set_cell(row, column, {dlg.color, static_cast<int16_t>(dlg.width)});
  PaintCell(selected_);
}

bool CRoadStyleDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    for (int i = 0; i < kCells; ++i) {
      if (watched != Item(kFirstCell + i)) continue;
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      if (event->type() == QEvent::MouseButtonDblClick && (mouse->modifiers() & Qt::ControlModifier)) return false;
      if (event->type() == QEvent::MouseButtonDblClick && i == selected_) {
        ModifySelectedCell();
      } else {
        SelectCell(i);
      }
      return true;
    }
  }
  // The confirm button hands the Delete key to the cell grid.
  if (event->type() == QEvent::KeyRelease && watched == Item(kConfirm) &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    ClearSelectedCell();
    return true;
  }
  return Dialog::eventFilter(watched, event);
}

void CRoadStyleDlg::TakeZoomTexts() {
  for (int i = 0; i < RoadStyleTable::kZoomTexts; ++i) table_->SetZoomText(i, ItemText(kZoomCombos[i]));
}

void CRoadStyleDlg::Save() {
  GetUiHooks().BeginWaitCursor();
  UpdateData(true);
  TakeZoomTexts();
  const bool saved = table_->Save(save_folder_);
  GetUiHooks().EndWaitCursor();
  if (!saved) ShowMessageBox(LoadResString(res::kStrWriteError), MB_OK | MB_ICONSTOP);
}

void CRoadStyleDlg::Confirm() {
  if (!UpdateData(true)) return;
  TakeZoomTexts();
  EndDialog(IDOK);
}

void CRoadStyleDlg::OnCancel() {
  table_->set_cells(opening_cells_);
  Dialog::OnCancel();
}

}  // namespace tebin
