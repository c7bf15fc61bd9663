/*
 * Shows the catalogs as a tree of check boxes and keeps conditions_ equal to the ticked ones. A
 * user's tick goes from itemChanged through OnTreeChanged, which rebuilds conditions_ and calls
 * apply_. The other way round, ShowSelection and Refill set the ticks from conditions_ without
 * applying. Both ways share filling_, which must be true whenever code changes items, or
 * itemChanged would be taken for a user's tick.
 */
#include "catalog/ui/catalog_tree_bar.h"

#include <QDockWidget>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

#include "catalog/engine/catalog_set.h"
#include "tebin/core/hooks.h"
#include "tebin/ui/qt_text.h"
#include "catalog/ui/catalog_bar_dlg.h"
#include "tebin/ui/dialog_texts.h"
#include "tebin/ui/resources.h"

namespace tebin {

namespace {
constexpr int kIdRole = Qt::UserRole;
}  // namespace

CCatalogTreeBar::CCatalogTreeBar(CCatalogSet* catalogs, CatalogUiHost* host, ApplyFn apply)
    : DialogBar(kTemplateId), catalogs_(catalogs), host_(host), apply_(std::move(apply)) {
  BindCommand(kCloseId, [this] {
    if (dock() != nullptr) dock()->hide();
  });
}

bool CCatalogTreeBar::OnInitDialog() {
  DialogBar::OnInitDialog();
  if (auto* tree = ItemAs<QTreeWidget>(kTreeId)) {
    tree->setIconSize(QSize(18, 20));
    // itemChanged is also emitted for texts, icons and ticks set by code, hence the test of
    // filling_.
    QObject::connect(tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int) {
      if (!filling_) OnTreeChanged();
    });
    // Only a double click on a check box spreads its tick (its first click
    // has toggled the box already); elsewhere it opens or closes the branch.
    tree->viewport()->installEventFilter(this);
  }
  return true;
}

// Mouse events of an item view arrive at its viewport, not at the tree widget, so the viewport is
// the object watched.
bool CCatalogTreeBar::eventFilter(QObject* watched, QEvent* event) {
  auto* tree = ItemAs<QTreeWidget>(kTreeId);
  if (tree != nullptr && watched == tree->viewport()) {
    if (event->type() == QEvent::MouseButtonDblClick) {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      if (QTreeWidgetItem* item = tree->itemAt(at); item != nullptr && OnCheckBox(at)) {
        // The state read here is the one after the first click: a box that was clear is now
        // Checked, so the whole branch gets ticked.
        SetCheckBelow(item, item->checkState(0) == Qt::Checked);
        // The release that ends the double click would toggle the box back.
        eat_release_ = true;
        return true;
      }
    } else if (event->type() == QEvent::MouseButtonRelease && eat_release_) {
      eat_release_ = false;
      return true;
    } else if (event->type() == QEvent::MouseButtonPress) {
      // A new press starts a new click, so a flag left over from a release that never arrived must
      // not swallow this one's release.
      eat_release_ = false;
    }
  }
  return DialogBar::eventFilter(watched, event);
}

bool CCatalogTreeBar::OnCheckBox(const QPoint& viewport_point) const {
  auto* tree = ItemAs<QTreeWidget>(kTreeId);
  QTreeWidgetItem* item = tree ? tree->itemAt(viewport_point) : nullptr;
  if (item == nullptr) return false;
  // The box's place as the tree's style lays out an item with a check box
  // and an icon.
  QStyleOptionViewItem option;
  option.initFrom(tree);
  // This rectangle is in viewport coordinates, like the point, so the two can be compared
  // directly.
  option.rect = tree->visualItemRect(item);
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay |
                    QStyleOptionViewItem::HasDecoration;
  option.decorationSize = tree->iconSize();
  option.text = item->text(0);
  const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
  return box.contains(viewport_point);
}

// Only the catalog ids are taken over: conditions for catalogs 5, 5 and 8 become two ticks, and
// their other criteria are dropped. The argument must not be this bar's own conditions(), which is
// cleared before the loop reads it.
void CCatalogTreeBar::ShowSelection(const CElementConditionList& selection) {
  conditions_.Clear();
  for (const ElementCondition& c : selection.conditions()) {
    if (Ticked(c.catalog_id)) continue;
    ElementCondition only_catalog;
    only_catalog.catalog_id = c.catalog_id;
    conditions_.Add(only_catalog);
  }
  Refill();
}

bool CCatalogTreeBar::Ticked(uint16_t catalog) const {
  const auto& all = conditions_.conditions();
  return std::any_of(all.begin(), all.end(), [catalog](const ElementCondition& c) { return c.catalog_id == catalog; });
}

void CCatalogTreeBar::DropStaleConditions() {
  // Counts down so that a removal does not shift entries still to be visited, and an empty list
  // ends at once. Id 0 is the root's tick, not a catalog, and is kept.
  for (size_t i = conditions_.count(); i-- > 0;) {
    const uint16_t id = conditions_.at(i).catalog_id;
    if (id != 0 && !catalogs_->IsLive(id)) conditions_.RemoveAt(i);
  }
}

QIcon CCatalogTreeBar::IconImage(uint32_t picture) {
  auto it = icons_.find(picture);
  if (it != icons_.end()) return it->second;
  // The blank has the size of a real icon, so names line up for catalogs without a picture. It is
  // cached like any other result, sparing the search through the records next time.
  QPixmap blank(18, 20);
  blank.fill(Qt::transparent);
  QIcon icon(blank);
  for (const CatalogRecord& r : catalogs_->records())
    if (r.Id != 0 && r.Icon == picture && picture != 0) {
      icon = QIcon(CatalogIconPixmap(catalogs_, host_, r.Id, 18, 20));
      break;
    }
  icons_.emplace(picture, icon);
  return icon;
}

void CCatalogTreeBar::Refill() {
  auto* tree = ItemAs<QTreeWidget>(kTreeId);
  if (tree == nullptr) return;
  // Clearing the tree discards its check boxes, so conditions_ alone carries the ticks across the
  // rebuild and is pruned first.
  DropStaleConditions();
  filling_ = true;
  tree->clear();
  auto* root = new QTreeWidgetItem(tree, QStringList(ToQString(DialogText("Tutti"))));
  root->setData(0, kIdRole, 0);
  root->setFlags(root->flags() | Qt::ItemIsUserCheckable);
  root->setCheckState(0, Ticked(0) ? Qt::Checked : Qt::Unchecked);
  // Top-level catalogs first, then each catalog under its parent when the
  // parent is listed; any other catalog goes under the root, so every
  // catalog is listed once.
  std::map<uint16_t, QTreeWidgetItem*> items;
  auto add = [&](const CatalogRecord& r, QTreeWidgetItem* parent) {
    auto* item = new QTreeWidgetItem(parent, QStringList(ToQString(r.Name)));
    item->setData(0, kIdRole, r.Id);
    item->setIcon(0, IconImage(r.Icon));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Ticked(r.Id) ? Qt::Checked : Qt::Unchecked);
    items[r.Id] = item;
  };
  for (const CatalogRecord& r : catalogs_->records())
    if (r.Id != 0 && r.Parent == 0) add(r, root);
  // A parent is used only if it sits directly under the root. With records 1, 2 (parent 1) and 3
  // (parent 2) in that order, 2 goes below 1, but 3 goes under the root because 2 is one level too
  // deep.
  for (const CatalogRecord& r : catalogs_->records())
    if (r.Id != 0 && r.Parent != 0) {
      auto parent = items.find(r.Parent);
      add(r, parent != items.end() && parent->second->parent() == root ? parent->second : root);
    }
  tree->sortItems(0, Qt::AscendingOrder);
  root->setExpanded(true);
  filling_ = false;
}

void CCatalogTreeBar::RefreshTexts() {
  if (const DialogTemplate* t = CurrentResources().Dialog(kTemplateId))
    for (const ControlTemplate& c : t->controls)
      if (c.kind == "static" || c.kind == "button") SetItemText(c.id, c.text);
  auto* tree = ItemAs<QTreeWidget>(kTreeId);
  if (tree == nullptr || tree->topLevelItemCount() == 0) return;
  filling_ = true;  // a new text is no change of a tick
  // Only the root's text is translated; the other items show catalog names, which are data.
  tree->topLevelItem(0)->setText(0, ToQString(DialogText("Tutti")));
  filling_ = false;
}

void CCatalogTreeBar::SetCheckBelow(QTreeWidgetItem* item, bool check) {
  // Holds back itemChanged for every box in the branch, so the single OnTreeChanged at the end
  // applies once instead of once per item.
  filling_ = true;
  std::vector<QTreeWidgetItem*> todo{item};
  while (!todo.empty()) {
    QTreeWidgetItem* i = todo.back();
    todo.pop_back();
    i->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
    for (int c = 0; c < i->childCount(); ++c) todo.push_back(i->child(c));
  }
  filling_ = false;
  OnTreeChanged();
}

// Parent and child ticks are independent: children are visited under an unticked item too, and a
// ticked parent does not imply them. If Add fails, the rest of this branch is skipped.
void CCatalogTreeBar::CollectTicked(QTreeWidgetItem* item) {
  if (item->checkState(0) == Qt::Checked) {
    ElementCondition c;
    c.catalog_id = static_cast<uint16_t>(item->data(0, kIdRole).toUInt());
    if (conditions_.Add(c) < 0) {
      ShowMessageBox("Memoria insufficiente!", MB_OK | MB_ICONSTOP);
      return;
    }
  }
  for (int c = 0; c < item->childCount(); ++c) CollectTicked(item->child(c));
}

void CCatalogTreeBar::OnTreeChanged() {
  // Rebuilt from nothing each time, so ticking and unticking need no separate handling. With no
  // box ticked, apply_ receives an empty list.
  conditions_.Clear();
  if (auto* tree = ItemAs<QTreeWidget>(kTreeId))
    for (int i = 0; i < tree->topLevelItemCount(); ++i) CollectTicked(tree->topLevelItem(i));
  if (apply_) apply_(conditions_);
}

}  // namespace tebin
