// Anchors the plain library of the map view.
