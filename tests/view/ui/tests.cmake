list(APPEND VIEW_UI_TEST_SOURCES
  ui/kestrin_view_test.cc
  ui/view_paint_topic_test.cc
  ui/view_scroll_topic_test.cc
  ui/view_input_topic_test.cc
  ui/view_image_edit_topic_test.cc
  ui/view_lens_topic_test.cc
  ui/view_measure_topic_test.cc
  ui/view_selection_topic_test.cc
  ui/view_settings_topic_test.cc
  ui/field_glass_dlg_test.cc)
