list(APPEND VIEW_TEST_SOURCES styles/road_style_table_test.cc)
