list(APPEND VIEW_DRAW_SOURCES
  tools/legend.cc
  tools/ruler.cc
  tools/measure_tool.cc
)
list(APPEND VIEW_UI_SOURCES tools/legend_dlg.cc)
