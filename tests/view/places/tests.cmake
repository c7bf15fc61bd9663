list(APPEND VIEW_UI_TEST_SOURCES places/goto_dialog_test.cc)
