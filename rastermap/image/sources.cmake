# Image codecs (no Qt): packed DIBs, BM/RM/PM files, GIF and TIFF.
list(APPEND RASTERMAP_SOURCES
  image/byte_source.cc
  image/dib.cc
  image/gif.cc
  image/run_length.cc
  image/tiff.cc
)
