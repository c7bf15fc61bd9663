# Map printing: the page grid (plain), the page picture (drawing), the
# parameters dialog and the view's print job (window layer).
list(APPEND VIEW_SOURCES
  print/print_layout.cc
)
list(APPEND VIEW_DRAW_SOURCES
  print/page_composer.cc
)
list(APPEND VIEW_UI_SOURCES
  print/map_printer.cc
  print/print_params_dlg.cc
)
