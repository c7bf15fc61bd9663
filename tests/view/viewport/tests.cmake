list(APPEND VIEW_TEST_SOURCES viewport/viewport_test.cc)
