#include "map_view_factory.h"

#include "tebin/ui/document.h"

namespace tebin {

View* MakeMapView() { return new View; }

}  // namespace tebin
