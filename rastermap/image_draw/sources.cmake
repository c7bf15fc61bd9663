# Image utility parts that draw: bitmaps, screen capture, transparent pictures.
list(APPEND RASTERMAP_DRAW_SOURCES
  image_draw/dib_draw.cc
)
