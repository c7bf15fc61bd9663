# The corridor arithmetic is plain code; the helpers repaint and draw in the
# document's map views.
list(APPEND VIEW_SOURCES interaction/segment_corridor.cc)
list(APPEND VIEW_UI_SOURCES interaction/interaction_helpers.cc)
