list(APPEND VIEW_SOURCES viewport/viewport.cc viewport/view_input.cc)
