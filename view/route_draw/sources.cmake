# Route and stop-marker drawing, the reachability layer and the hyperlink
# marks. Marker planning and the chronometer text are plain code; the rest
# draws through platform/gdi.
list(APPEND VIEW_SOURCES
  route_draw/route_markers.cc
  route_draw/overlay_messages.cc
)
list(APPEND VIEW_DRAW_SOURCES
  route_draw/route_drawer.cc
  route_draw/reach_drawer.cc
  route_draw/link_marks.cc
)
list(APPEND VIEW_LIBS route_engine)
