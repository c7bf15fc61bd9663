list(APPEND VIEW_TEST_SOURCES palette/vpa_file_test.cc)
list(APPEND VIEW_UI_TEST_SOURCES palette/color_subst_dlg_test.cc palette/palette_dlg_test.cc palette/pen_sample_test.cc)
