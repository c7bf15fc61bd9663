# Palette files, the colour substitution table and the palette, tint, pen
# and substitution dialogs, the pen sample and the style grid.
list(APPEND VIEW_SOURCES
  palette/color_substitution.cc
  palette/vpa_file.cc
)
list(APPEND VIEW_UI_SOURCES
  palette/color_edit_dlg.cc
  palette/color_subst_dlg.cc
  palette/palette_dlg.cc
  palette/pen_dlg.cc
  palette/pen_sample.cc
  palette/style_grid.cc
)
