# The route layer of the map views: stop markers, legs, chronometer text and
# the reachability bands, drawn through the view's segment drawing.
list(APPEND ROUTE_DRAW_SOURCES
  draw/route_markers.cc
  draw/route_drawer.cc
  draw/reach_drawer.cc
)
