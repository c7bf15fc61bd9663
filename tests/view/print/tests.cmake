list(APPEND VIEW_TEST_SOURCES print/print_layout_test.cc)
list(APPEND VIEW_UI_TEST_SOURCES print/print_params_dlg_test.cc print/page_vectors_test.cc)
