# List and report windows, colour and style controls (window code).
list(APPEND FOUNDATION_UI_SOURCES
  listwnd/color_controls.cc
  listwnd/column_def.cc
  listwnd/columns_dlg.cc
  listwnd/fill_style.cc
  listwnd/list_export.cc
  listwnd/list_geometry.cc
  listwnd/print_font.cc
  listwnd/style_dialogs.cc
  listwnd/xl_preview.cc
  listwnd/xlist_view.cc
  listwnd/xlist_wnd.cc
)
