list(APPEND VIEW_TEST_SOURCES viewport/viewport_test.cc viewport/view_input_test.cc)
