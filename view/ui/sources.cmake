list(APPEND VIEW_UI_SOURCES
  ui/kestrin_view.cc
  ui/image_failure_report.cc
  ui/view_paint_topic.cc
  ui/view_scroll_topic.cc
  ui/view_input_topic.cc
  ui/view_image_edit_topic.cc
  ui/view_lens_topic.cc
  ui/view_measure_topic.cc
  ui/view_selection_topic.cc
  ui/view_settings_topic.cc
  ui/zoom_dialog.cc
  ui/field_glass_dlg.cc
  ui/view_tool_tip.cc
  ui/preview_circle.cc)
list(APPEND VIEW_UI_LIBS rastermap_ui)
