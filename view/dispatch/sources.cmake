# Tool modes and their switching and pick radii are plain code; the segment
# picks and the mouse dispatch draw their feedback through platform/gdi.
list(APPEND VIEW_SOURCES
  dispatch/tool_modes.cc
  dispatch/pick_radius.cc
)
list(APPEND VIEW_DRAW_SOURCES
  dispatch/segment_pick.cc
  dispatch/tool_dispatcher.cc
)
list(APPEND VIEW_UI_SOURCES dispatch/object_choice_dlg.cc)
