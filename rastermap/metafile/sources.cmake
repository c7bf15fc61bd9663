list(APPEND RASTERMAP_DRAW_SOURCES metafile/wmf.cc)
