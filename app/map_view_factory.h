// The map view the document template puts in each child frame.
#pragma once

namespace tebin {

class View;

View* MakeMapView();

}  // namespace tebin
