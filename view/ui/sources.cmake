list(APPEND VIEW_UI_SOURCES ui/kestrin_view.cc ui/zoom_dialog.cc ui/field_glass_dlg.cc ui/view_tool_tip.cc)
