# Drawing of map sets through the device context: the canvas of the raster
# map object, the vector tile renderer and the vector drawing pass.
list(APPEND RASTERMAP_DRAW_SOURCES
  map_draw/map_drawer.cc
  map_draw/vec_draw.cc
  map_draw/vectors.cc
)
