// Menus and accelerator tables loaded from resources.
//
// A Menu is one loaded menu resource: its top-level entries (pop-ups) as
// QMenus with one QAction per command, each carrying its command id. A frame
// shows a Menu in its menu bar (FrameWindow::SetMenu); several frames or
// document templates may share one, and changes to it (removing entries)
// are seen by all of them: the commands a set lacks vanish from every frame.
//
//   Menu* menu = Menu::Load(129, frame);            // owned by `frame`
//   QMenu* network = menu->FindPopupWithCommand(32871);
//   menu->RemoveCommand(network, 32785);            // "Aggiungi segmento"
//   menu->RemovePopupHolding(nullptr, 33171);       // the whole Traffico menu
//
// Accelerators are kept apart from menus: a key of the accelerator table
// keeps working after its menu entry is removed. Menu texts show the key
// after a tab ("&Apri...\tCtrl+O") but the entry does not own it.
#pragma once

#include <functional>
#include <vector>

#include <QList>
#include <QObject>
#include <QString>

#include "tebin/ui/resources.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace tebin {

// The command id of a menu or tool-bar action, 0 for none.
int ActionCommandId(const QAction* action);
void SetActionCommandId(QAction* action, int id);
// A name (a file's, a window's) as a menu entry's text shows it: its '&'
// is a letter of the name, not the mark of the entry's key.
QString MenuTextOfName(QString name);

class Menu : public QObject {
 public:
  // Builds the menu resource `id` from the current resources; null when it
  // is missing or malformed.
  static Menu* Load(int id, QObject* owner);
  static Menu* Load(std::string_view name, QObject* owner);
  Menu(const MenuTemplate& tmpl, QObject* owner);
  ~Menu() override;

  int id() const { return id_; }
  // Top-level entries; a pop-up entry's QAction has its menu().
  const QList<QAction*>& entries() const { return entries_; }
  QMenu* popup(int index) const;
  int popup_count() const { return static_cast<int>(entries_.size()); }

  // Every command of the menu calls `execute(id)`; before a pop-up opens,
  // `update(action)` runs for each of its command actions.
  void SetHost(std::function<void(int)> execute, std::function<void(QAction*)> update);

  // Shows the entries in `bar` (replacing what it showed).
  void InstallInto(QMenuBar* bar) const;
  // The action of a command anywhere in the menu, or null.
  QAction* FindCommand(int id) const;
  // The top-level pop-up whose own entries hold `id`, or null.
  QMenu* FindPopupWithCommand(int id) const;
  // Removes the command from `popup` (or from wherever it is when null).
  bool RemoveCommand(QMenu* popup, int id);
  // Removes from `popup` (the top level when null) the whole pop-up entry
  // whose entries (at any depth) hold `id`.
  bool RemovePopupHolding(QMenu* popup, int id);

 private:
  void Fill(QMenu* menu, const std::vector<MenuItem>& items);
  void Watch(QMenu* menu);

  int id_ = 0;
  QList<QAction*> entries_;
  std::vector<QMenu*> owned_;
  std::function<void(int)> execute_;
  std::function<void(QAction*)> update_;
  QList<QWidget*> bars_;
};

// Shows `popup` at a screen point and returns the command chosen (0 for none),
// without running it; the caller routes it.
int TrackPopupMenu(QMenu* popup, const QPoint& screen_point);

// An accelerator table in force for one top-level window: key presses meant
// for that window (or its children) that match the table run `execute(id)`
// and go no further.
class AcceleratorFilter : public QObject {
 public:
  AcceleratorFilter(const AcceleratorTable& table, QWidget* window, std::function<void(int)> execute);
  ~AcceleratorFilter() override;

  const AcceleratorTable& table() const { return table_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AcceleratorTable table_;
  QWidget* window_;
  std::function<void(int)> execute_;
};

}  // namespace tebin
