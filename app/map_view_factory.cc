#include "map_view_factory.h"

#include "ui/kestrin_view.h"

namespace tebin {

View* MakeMapView() { return new CKestrinView; }

}  // namespace tebin
