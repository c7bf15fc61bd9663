list(APPEND VIEW_UI_TEST_SOURCES ui/kestrin_view_test.cc)
