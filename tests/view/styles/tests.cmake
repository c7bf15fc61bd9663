list(APPEND VIEW_TEST_SOURCES styles/road_style_table_test.cc)
list(APPEND VIEW_UI_TEST_SOURCES styles/road_style_dlg_test.cc)
