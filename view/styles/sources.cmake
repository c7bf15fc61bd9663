list(APPEND VIEW_SOURCES styles/road_style_table.cc)
list(APPEND VIEW_DRAW_SOURCES styles/scale_pens.cc)
list(APPEND VIEW_UI_SOURCES
  styles/sample_label.cc
  styles/road_style_dlg.cc
)
