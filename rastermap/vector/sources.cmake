# Vector drawings (".vec"): file format, loading and writers (no Qt).
list(APPEND RASTERMAP_SOURCES
  vector/vec_drawing.cc
)
