list(APPEND VIEW_SOURCES viewport/viewport.cc)
