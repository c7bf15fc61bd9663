/*
 * Builds Qt menus from resource templates and passes chosen commands to a host by number. Each
 * command action carries its number as a dynamic property, and the searches, removals and updates
 * all go by that number rather than by text or position. The host's callbacks are looked up when
 * an entry fires or a pop-up opens, so SetHost may come after construction. A separate event
 * filter turns key presses in one window into the same kind of command number through an
 * accelerator table.
 */
#include "tebin/ui/menus.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

#include "tebin/ui/qt_text.h"
#include "tebin/ui/window.h"

namespace tebin {
namespace {

constexpr char kCommandProperty[] = "tebin_command_id";

bool MenuHolds(const QMenu* menu, int id) {
  for (QAction* a : menu->actions()) {
    if (ActionCommandId(a) == id) return true;
    if (QMenu* sub = a->menu(); sub && MenuHolds(sub, id)) return true;
  }
  return false;
}

QAction* FindIn(const QMenu* menu, int id) {
  for (QAction* a : menu->actions()) {
    if (ActionCommandId(a) == id) return a;
    if (QMenu* sub = a->menu())
      if (QAction* found = FindIn(sub, id)) return found;
  }
  return nullptr;
}

}  // namespace

// Zero means "no command": a null action, a separator and the entry that opens a submenu all give
// 0, so 0 can't serve as a real command number.
int ActionCommandId(const QAction* action) {
  if (!action) return 0;
  const QVariant v = action->property(kCommandProperty);
  return v.isValid() ? v.toInt() : 0;
}

void SetActionCommandId(QAction* action, int id) { action->setProperty(kCommandProperty, id); }

// Qt takes a single & as the mark of a shortcut letter, so "A & B" must become "A && B" to show as
// written.
QString MenuTextOfName(QString name) { return name.replace(QLatin1Char('&'), QLatin1String("&&")); }

// Returns null when the resources have no such menu. The new menu is a child of owner; with a null
// owner the caller has to delete it.
Menu* Menu::Load(int id, QObject* owner) {
  const MenuTemplate* tmpl = CurrentResources().Menu(id);
  return tmpl ? new Menu(*tmpl, owner) : nullptr;
}

Menu* Menu::Load(std::string_view name, QObject* owner) {
  const MenuTemplate* tmpl = CurrentResources().Menu(name);
  return tmpl ? new Menu(*tmpl, owner) : nullptr;
}

Menu::Menu(const MenuTemplate& tmpl, QObject* owner) : QObject(owner), id_(tmpl.id) {
  for (const MenuItem& item : tmpl.items) {
    if (item.kind == MenuItem::kPopup) {
      auto* popup = new QMenu(ToQString(item.text));
      // A QMenu can only have a widget as parent and Menu is a plain QObject, so top-level pop-ups
      // are parentless and are listed here for the destructor. Plain top-level actions are
      // children of this object instead.
      owned_.push_back(popup);
      Fill(popup, item.items);
      entries_.push_back(popup->menuAction());
    } else {
      auto* action = new QAction(ToQString(item.text), this);
      if (item.kind == MenuItem::kSeparator) {
        action->setSeparator(true);
      } else {
        SetActionCommandId(action, item.id);
        action->setStatusTip(CommandPrompt(item.id).first);
        // The number is captured by value because item is a reference into the template, which the
        // action may outlive.
        QObject::connect(action, &QAction::triggered, this, [this, id = item.id] {
          if (execute_) execute_(id);
        });
      }
      entries_.push_back(action);
    }
  }
}

Menu::~Menu() {
  for (QMenu* m : owned_) delete m;
}

// Calls itself for nested pop-ups. Each submenu gets its parent menu as Qt parent, so deleting a
// top-level pop-up frees everything below it.
void Menu::Fill(QMenu* menu, const std::vector<MenuItem>& items) {
  Watch(menu);
  for (const MenuItem& item : items) {
    switch (item.kind) {
      case MenuItem::kSeparator:
        menu->addSeparator();
        break;
      case MenuItem::kPopup: {
        auto* sub = new QMenu(ToQString(item.text), menu);
        Fill(sub, item.items);
        menu->addMenu(sub);
        break;
      }
      case MenuItem::kCommand: {
        QAction* action = menu->addAction(ToQString(item.text));
        SetActionCommandId(action, item.id);
        // Shown in the frame's status bar while the entry is highlighted.
        action->setStatusTip(CommandPrompt(item.id).first);
        // Only entries with the "checked" style become checkable here; "grayed" and "disabled"
        // have the same effect, a disabled action.
        if (std::find(item.styles.begin(), item.styles.end(), "checked") != item.styles.end()) {
          action->setCheckable(true);
          action->setChecked(true);
        }
        if (std::find(item.styles.begin(), item.styles.end(), "grayed") != item.styles.end() ||
            std::find(item.styles.begin(), item.styles.end(), "disabled") != item.styles.end())
          action->setEnabled(false);
        QObject::connect(action, &QAction::triggered, this, [this, id = item.id] {
          if (execute_) execute_(id);
        });
        break;
      }
    }
  }
}

void Menu::Watch(QMenu* menu) {
  // Runs just before the pop-up appears, so the host can refresh its entries' state. The actions
  // are listed at that moment, which is why Fill can call this on a still empty menu. Submenus are
  // watched separately and their opening entries, numbered 0, are skipped.
  QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    if (!update_) return;
    for (QAction* a : menu->actions())
      if (ActionCommandId(a) != 0) update_(a);
  });
}

// The index counts every top-level entry, separators and plain commands included; those give null,
// as does an index out of range.
QMenu* Menu::popup(int index) const {
  return index >= 0 && index < entries_.size() ? entries_[index]->menu() : nullptr;
}

void Menu::SetHost(std::function<void(int)> execute, std::function<void(QAction*)> update) {
  execute_ = std::move(execute);
  update_ = std::move(update);
}

// The bar only shows the actions and doesn't own them. Clearing first keeps a second install from
// adding to the entries already there.
void Menu::InstallInto(QMenuBar* bar) const {
  bar->clear();
  for (QAction* a : entries_) bar->addAction(a);
}

QAction* Menu::FindCommand(int id) const {
  for (QAction* a : entries_) {
    if (ActionCommandId(a) == id) return a;
    if (QMenu* m = a->menu())
      if (QAction* found = FindIn(m, id)) return found;
  }
  return nullptr;
}

// Looks only at the direct entries of top-level pop-ups. A command inside a nested submenu gives
// null here, though FindCommand would find it.
QMenu* Menu::FindPopupWithCommand(int id) const {
  for (QAction* a : entries_) {
    QMenu* m = a->menu();
    if (!m) continue;
    for (QAction* e : m->actions())
      if (ActionCommandId(e) == id) return m;
  }
  return nullptr;
}

// A null popup means the whole menu, searched at every depth, where the first match goes. With a
// popup given only its direct entries count, and of several with the same number the last one
// goes.
bool Menu::RemoveCommand(QMenu* popup, int id) {
  QAction* action = nullptr;
  if (popup) {
    for (QAction* a : popup->actions())
      if (ActionCommandId(a) == id) action = a;
  } else {
    action = FindCommand(id);
    // Must precede the delete, or entries_ would keep a dangling pointer. For an action inside a
    // pop-up it removes nothing.
    entries_.removeAll(action);
  }
  if (!action) return false;
  delete action;  // leaves every menu bar and pop-up that showed it
  return true;
}

// Deletes the first pop-up that holds the command at any depth, together with all its other
// entries. Only pop-ups directly under popup, or at the top level when it is null, are candidates
// for deletion.
bool Menu::RemovePopupHolding(QMenu* popup, int id) {
  const QList<QAction*> actions = popup ? popup->actions() : entries_;
  for (QAction* a : actions) {
    QMenu* m = a->menu();
    if (!m || !MenuHolds(m, id)) continue;
    if (!popup) {
      // A top-level pop-up leaves both lists before it is deleted: entries_ would otherwise hold a
      // dead action, and the destructor would delete the menu again through owned_.
      entries_.removeAll(a);
      owned_.erase(std::remove(owned_.begin(), owned_.end(), m), owned_.end());
    }
    delete m;
    return true;
  }
  return false;
}

// Blocks until the pop-up closes and gives 0 when it is dismissed without a choice.
int TrackPopupMenu(QMenu* popup, const QPoint& screen_point) {
  return popup ? ActionCommandId(popup->exec(screen_point)) : 0;
}

AcceleratorFilter::AcceleratorFilter(const AcceleratorTable& table, QWidget* window,
                                     std::function<void(int)> execute)
    : QObject(window), table_(table), window_(window), execute_(std::move(execute)) {
  // Installed on the whole application because key presses go to the focused child widget, not to
  // the window itself; eventFilter then narrows them down to this window.
  qApp->installEventFilter(this);
}

AcceleratorFilter::~AcceleratorFilter() {
  // The application object may already be gone at shutdown, and qApp is null then.
  if (qApp) qApp->removeEventFilter(this);
}

namespace {

// The key a table names by its character ("Plus", "Minus") for a press that
// types that character: on the main block or the keypad, with Shift where
// the layout needs it (Shift+= on a US keyboard). 0 for other keys.
int CharacterKeyOf(const QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Minus: return VK_OEM_MINUS;
    default: return 0;
  }
}

}  // namespace

bool AcceleratorFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Another top-level window, such as a dialog, keeps its own keys even if this window is its
  // parent.
  if (!widget || widget->window() != window_) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const int vk = VirtualKeyOf(key);
  if (vk == 0) return false;
  const Qt::KeyboardModifiers m = key->modifiers();
  const bool ctrl = m & Qt::ControlModifier, alt = m & Qt::AltModifier;
  int command = table_.Find(vk, ctrl, m & Qt::ShiftModifier, alt);
  // The exact combination, Shift included, has priority. Only then is a plus or minus tried by
  // character with Shift dropped, since Shift may just be what types it: Ctrl+Shift+= on a US
  // keyboard gives Key_Plus and is looked up as VK_OEM_PLUS with Ctrl alone.
  if (const int character = CharacterKeyOf(key); command == 0 && character != 0)
    command = table_.Find(character, ctrl, false, alt);
  if (command == 0) return false;
  execute_(command);
  // Consumes the press, so the focused widget doesn't handle it as typing too.
  return true;
}

}  // namespace tebin
