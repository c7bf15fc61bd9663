list(APPEND RASTERMAP_UI_SOURCES ui/missing_image_dlg.cc)
