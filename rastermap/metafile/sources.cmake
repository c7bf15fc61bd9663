list(APPEND RASTERMAP_DRAW_SOURCES metafile/wmf.cc)
# The writer needs no device context.
list(APPEND RASTERMAP_SOURCES metafile/wmf_writer.cc)
