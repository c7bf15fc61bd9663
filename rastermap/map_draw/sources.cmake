# Drawing of map sets through the device context: the canvas of the raster
# map object and the vector tile renderer.
list(APPEND RASTERMAP_DRAW_SOURCES
  map_draw/map_drawer.cc
  map_draw/vectors.cc
)
