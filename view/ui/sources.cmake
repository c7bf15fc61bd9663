list(APPEND VIEW_UI_SOURCES ui/kestrin_view.cc ui/zoom_dialog.cc)
