# The messages of a drawing pass, the hyperlink marks and the segment drawing
# the route and reachability layers (route/draw) share. Messages are plain
# code; the rest draws through platform/gdi.
list(APPEND VIEW_SOURCES
  route_draw/overlay_messages.cc
)
list(APPEND VIEW_DRAW_SOURCES
  route_draw/segment_painter.cc
  route_draw/link_marks.cc
)
