// One subsystem's part of the map-set document: the commands of the
// document's table it handles, the update operations the table leaves to it,
// the state the update rules read of it, its layers of the drawing pass and
// what it does when the network opens or closes. CDocData owns one of each
// and asks them in turn; a topic answers only for what is its own.
#pragma once

#include <functional>

#include "foundation/geo/geo_point.h"
#include "view/overlay/overlay_target.h"

namespace tebin {

class CommandTarget;
class CommandUi;
struct DocCommandState;

class DocTopic {
 public:
  virtual ~DocTopic() = default;

  // The handler of a command of the document's table, or empty.
  virtual std::function<void()> HandlerFor(int id) { return {}; }
  // The update operation of a row whose rule leaves it to an operation.
  virtual std::function<void(CommandUi&)> OperationFor(int id) { return {}; }
  // Commands outside the table (pop-up menus, bars, dialogs' commands).
  virtual void BindExtraCommands(CommandTarget* target) {}
  // Adds what this topic knows to the state the update rules read.
  virtual void FillState(DocCommandState* state) {}

  // The network of the set opened (after the route topic loaded its
  // settings) or is about to close.
  virtual void OnNetworkOpened() {}
  virtual void OnNetworkClosing() {}
  // The interface switched language: windows made once take its texts.
  virtual void OnLanguageChanged() {}

  // The thematic phases of the pass (1 under the network, 2 over it).
  virtual void DrawThematic(const OverlayTarget& target, int phase) {}
  // Drawn last in the pass, over annotations and the picked segment.
  virtual void DrawOverlay(const OverlayTarget& target, const GeoRect& rect) {}
};

}  // namespace tebin
