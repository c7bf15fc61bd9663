#include "tebin/ui/dialog_layout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "tebin/ui/controls.h"

namespace tebin {
namespace {

bool IsLabel(const ControlTemplate& c) { return c.kind == "static" || c.kind == "label"; }

// A caption: a label with text that is neither a framed box nor a picture.
// A caption: a label with text (or whose text the program sets) that is
// neither a framed box nor a picture.
bool IsCaption(const ControlTemplate& c) {
  return IsLabel(c) && !c.Has("frame") && c.Value("image").empty() && (!c.text.empty() || c.id > 0);
}

// A label whose text the program sets (it has an id of its own).
bool IsReadout(const ControlTemplate& c) { return IsLabel(c) && c.id > 0; }

bool IsChoice(const ControlTemplate& c) {
  return (c.kind == "check" && !c.Has("pushlike")) || c.kind == "radio";
}

bool IsPushButton(const ControlTemplate& c) {
  return c.kind == "button" || (c.kind == "check" && c.Has("pushlike"));
}

bool IsField(const ControlTemplate& c) {
  if (IsReadout(c)) return true;
  if (IsLabel(c) || c.kind == "picture" || IsPushButton(c) || IsChoice(c)) return false;
  return c.kind != "group" && c.kind != "groupbox" && c.kind != "end" && c.kind != "row" && c.kind != "column" &&
         c.kind != "skip";
}

bool GrowsDownwards(const QWidget* w) {
  return (w->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag) != 0;
}

bool GrowsSideways(const QWidget* w) {
  return (w->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) != 0;
}

// The template arranged as a tree: columns, rows and groups holding
// controls and further boxes.
struct Box {
  enum Kind { kColumn, kRow, kGroup } kind = kColumn;
  QWidget* group = nullptr;  // the group box of kGroup, behind its controls
  int columns = 0;           // a grid's width, 0 for none
  struct Item {
    const ControlTemplate* control = nullptr;
    QWidget* widget = nullptr;
    std::unique_ptr<Box> box;
  };
  std::vector<Item> items;
};

class Arranger {
 public:
  QLayout* Lay(Box& box);

 private:
  QLayout* Column(std::vector<Box::Item>& items);
  QLayout* Row(std::vector<Box::Item>& items);
  QLayout* Grid(std::vector<Box::Item>& items, int columns);
  // The widget of an item, or the layout of its box (exactly one is set).
  void Realise(Box::Item& item, QWidget** widget, QLayout** layout);
  // A field with the spin buttons, push buttons and read-outs that follow
  // it from items[*next] on; advances *next past them.
  QLayout* FieldLine(std::vector<Box::Item>& items, size_t field, size_t* next);
  QLayout* Choices(std::vector<Box::Item>& items, size_t first, size_t end);
};

bool Starts(const std::vector<Box::Item>& items, size_t i, bool (*test)(const ControlTemplate&)) {
  return i < items.size() && !items[i].box && items[i].control && test(*items[i].control);
}

bool StartsPair(const std::vector<Box::Item>& items, size_t i) {
  return Starts(items, i, IsCaption) && Starts(items, i + 1, IsField);
}

void Arranger::Realise(Box::Item& item, QWidget** widget, QLayout** layout) {
  *widget = nullptr;
  *layout = nullptr;
  if (!item.box) {
    *widget = item.widget;
    return;
  }
  *layout = Lay(*item.box);
}

QLayout* Arranger::Lay(Box& box) {
  QLayout* layout = nullptr;
  if (box.columns > 0) layout = Grid(box.items, box.columns);
  else if (box.kind == Box::kRow) layout = Row(box.items);
  else layout = Column(box.items);
  if (box.kind != Box::kGroup) return layout;
  // The group box frames its controls from behind, as a sibling: they stay
  // children of the dialog, which hears their notifications. Both share one
  // cell; the controls keep clear of the frame and the title.
  QWidget* group = box.group;
  const QStyle* style = group->style();
  const QMargins frame = group->contentsMargins();
  layout->setContentsMargins(frame.left() + style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, group),
                             frame.top() + style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, group),
                             frame.right() + style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, group),
                             frame.bottom() + style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, group));
  auto* cell = new QGridLayout();
  cell->setContentsMargins(0, 0, 0, 0);
  cell->addWidget(group, 0, 0);
  cell->addLayout(layout, 0, 0);
  group->lower();
  return cell;
}

QLayout* Arranger::FieldLine(std::vector<Box::Item>& items, size_t field, size_t* next) {
  auto* line = new QHBoxLayout();
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(items[field].widget, GrowsSideways(items[field].widget) ? 1 : 0);
  bool grows = GrowsSideways(items[field].widget);
  size_t i = field + 1;
  for (; i < items.size() && !items[i].box && items[i].control; ++i) {
    const ControlTemplate& c = *items[i].control;
    // A vertical scroll bar beside a field steps it, as spin arrows do.
    const bool arrows = c.kind == "scrollbar" && c.Has("vertical");
    // `attach` puts a further field on its caption's line (an hour's minutes).
    const bool attached = c.kind == "spin" || arrows || c.kind == "button" || c.Has("attach") ||
                          (IsReadout(c) && !StartsPair(items, i));
    if (!attached) break;
    if (arrows) items[i].widget->setMaximumHeight(items[field].widget->sizeHint().height());
    line->addWidget(items[i].widget);
    grows = grows || GrowsSideways(items[i].widget);
  }
  if (!grows) line->addStretch(1);
  *next = i;
  return line;
}

QLayout* Arranger::Choices(std::vector<Box::Item>& items, size_t first, size_t end) {
  const size_t count = end - first;
  int width = 0;
  for (size_t i = first; i < end; ++i) width += items[i].widget->sizeHint().width();
  if (count <= 3 && width <= 420) {
    auto* row = new QHBoxLayout();
    for (size_t i = first; i < end; ++i) row->addWidget(items[i].widget);
    row->addStretch(1);
    return row;
  }
  auto* grid = new QGridLayout();
  // Long runs read down the first column, then the second.
  const size_t rows = count >= 8 ? (count + 1) / 2 : count;
  for (size_t i = first; i < end; ++i) {
    const int n = static_cast<int>(i - first);
    grid->addWidget(items[i].widget, n % static_cast<int>(rows), n / static_cast<int>(rows));
  }
  return grid;
}

QLayout* Arranger::Column(std::vector<Box::Item>& items) {
  auto* form = new QFormLayout();
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form->setRowWrapPolicy(QFormLayout::DontWrapRows);
  form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (size_t i = 0; i < items.size();) {
    Box::Item& item = items[i];
    if (!item.box && !item.widget) {  // a `skip` means nothing in a column
      ++i;
      continue;
    }
    if (StartsPair(items, i)) {
      auto* caption = static_cast<QLabel*>(item.widget);
      QWidget* field = items[i + 1].widget;
      if (auto* label = qobject_cast<QLabel*>(caption)) label->setBuddy(field);
      if (GrowsDownwards(field)) {
        form->addRow(caption);
        form->addRow(field);
        i += 2;
        continue;
      }
      size_t next = i + 2;
      QLayout* line = FieldLine(items, i + 1, &next);
      if (next == i + 2 && line->count() == 1) {
        // Nothing joined the field: it stands alone in its row.
        delete line;
        form->addRow(caption, field);
      } else {
        form->addRow(caption, line);
      }
      i = next;
      continue;
    }
    if (Starts(items, i, IsChoice)) {
      const std::string& kind = item.control->kind;
      size_t end = i + 1;
      while (Starts(items, end, IsChoice) && items[end].control->kind == kind &&
             !(kind == "radio" && items[end].control->Has("group")))
        ++end;
      form->addRow(Choices(items, i, end));
      i = end;
      continue;
    }
    QWidget* widget;
    QLayout* layout;
    Realise(item, &widget, &layout);
    if (widget) form->addRow(widget);
    else form->addRow(layout);
    ++i;
  }
  return form;
}

QLayout* Arranger::Row(std::vector<Box::Item>& items) {
  auto* row = new QHBoxLayout();
  bool grows = false;
  for (size_t i = 0; i < items.size(); ++i) {
    Box::Item& item = items[i];
    if (!item.box && !item.widget) continue;
    QWidget* widget;
    QLayout* layout;
    Realise(item, &widget, &layout);
    if (StartsPair(items, i))
      if (auto* label = qobject_cast<QLabel*>(widget)) label->setBuddy(items[i + 1].widget);
    if (widget && item.control && item.control->kind == "scrollbar" && item.control->Has("vertical") && i > 0 &&
        items[i - 1].widget)
      widget->setMaximumHeight(items[i - 1].widget->sizeHint().height());
    if (widget) {
      const bool wide = GrowsSideways(widget);
      row->addWidget(widget, wide ? 1 : 0);
      grows = grows || wide;
    } else {
      row->addLayout(layout, 1);
      grows = true;
    }
  }
  if (!grows) row->addStretch(1);
  return row;
}

QLayout* Arranger::Grid(std::vector<Box::Item>& items, int columns) {
  auto* grid = new QGridLayout();
  int cell = 0;
  for (size_t i = 0; i < items.size(); ++i, ++cell) {
    Box::Item& item = items[i];
    QWidget* widget;
    QLayout* layout;
    Realise(item, &widget, &layout);
    if (item.control && i + 1 < items.size() && StartsPair(items, i))
      if (auto* label = qobject_cast<QLabel*>(widget)) label->setBuddy(items[i + 1].widget);
    const int r = cell / columns, c = cell % columns;
    const int span = item.control ? std::clamp(item.control->IntValue("span", 1), 1, columns - c) : 1;
    if (widget) grid->addWidget(widget, r, c, 1, span);
    else if (layout) grid->addLayout(layout, r, c, 1, span);
    cell += span - 1;
  }
  return grid;
}

}  // namespace

void ArrangeTemplateControls(const DialogTemplate& t, const std::vector<QWidget*>& widgets, QWidget* parent) {
  size_t first_button = t.controls.size();
  while (first_button > 0 && t.controls[first_button - 1].kind == "button" &&
         !t.controls[first_button - 1].Has("pushlike"))
    --first_button;

  Box root;
  std::vector<Box*> open{&root};
  TabControl* last_tab = nullptr;
  for (size_t i = 0; i < first_button; ++i) {
    const ControlTemplate& c = t.controls[i];
    if (auto* tab = dynamic_cast<TabControl*>(widgets[i])) last_tab = tab;
    if (c.Has("page") && last_tab && widgets[i]) {
      last_tab->SetSharedPage(widgets[i]);
      continue;
    }
    if (c.kind == "end") {
      if (open.size() > 1) open.pop_back();
      continue;
    }
    const bool group = c.kind == "group" || c.kind == "groupbox";
    // A group ends where the next one at its level starts.
    if (group && open.back()->kind == Box::kGroup) open.pop_back();
    if (group || c.kind == "row" || c.kind == "column") {
      auto box = std::make_unique<Box>();
      box->kind = group ? Box::kGroup : c.kind == "row" ? Box::kRow : Box::kColumn;
      box->group = group ? widgets[i] : nullptr;
      box->columns = std::max(0, c.IntValue("columns", 0));
      Box* inner = box.get();
      open.back()->items.push_back({&c, nullptr, std::move(box)});
      open.push_back(inner);
      continue;
    }
    open.back()->items.push_back({&c, widgets[i], nullptr});
  }

  auto* outer = new QVBoxLayout(parent);
  Arranger arranger;
  QLayout* body = arranger.Lay(root);
  outer->addLayout(body, 1);
  if (first_button < t.controls.size()) {
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    for (size_t i = first_button; i < t.controls.size(); ++i) buttons->addWidget(widgets[i]);
    outer->addLayout(buttons);
  }
}

int CaptionWidth(const QWidget* window) {
  if (window == nullptr || !window->isWindow() || window->windowTitle().isEmpty()) return 0;
  QString title = window->windowTitle();
  const QString program = QGuiApplication::applicationDisplayName();
  if (!program.isEmpty()) title += QStringLiteral(" \u2014 ") + program;
  // A window manager draws the title in the desktop's font, never in the
  // smaller one a dialog's template may ask for.
  QFont font = QGuiApplication::font();
  if (QFontInfo(window->font()).pixelSize() > QFontInfo(font).pixelSize()) font = window->font();
  font.setBold(true);
  const QFontMetrics metrics(font);
  // The icon and the three buttons, with the room a window manager leaves
  // around them, take about two lines' height each.
  return metrics.horizontalAdvance(title) + 8 * metrics.height();
}

QSize FitToScreen(QWidget* window, QSize natural) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return natural;
  const QSize room = screen->availableGeometry().size();
  return natural.boundedTo(room);
}

}  // namespace tebin
