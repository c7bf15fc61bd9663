#include "doc_fleet_topic.h"

#include "current_objects.h"
#include "doc_data.h"
#include "frame_fleet_topic.h"
#include "kestrin_doc.h"
#include "main_frame.h"
#include "ui/kestrin_view.h"

namespace tebin {

DocFleetTopic::DocFleetTopic(CDocData* data) : data_(data) {}
DocFleetTopic::~DocFleetTopic() = default;

CKestrinView* DocFleetTopic::ViewOf(const OverlayTarget& target) const {
  if (!target.view || !data_->document()) return nullptr;
  for (View* v : data_->document()->views()) {
    if (v == target.view) return dynamic_cast<CKestrinView*>(v);
  }
  return nullptr;
}

void DocFleetTopic::DrawOverlay(const OverlayTarget& target, const GeoRect&) {
  auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame));
  if (!frame) return;
  // Vehicles belong to map views: printed pages and the field glass show none.
  if (CKestrinView* view = ViewOf(target)) frame->fleet().DrawVehicles(target, view);
}

}  // namespace tebin
