#include "app/map_view_factory.h"

#include "view/ui/kestrin_view.h"

namespace tebin {

View* MakeMapView() { return new CKestrinView; }

}  // namespace tebin
