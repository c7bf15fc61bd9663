list(APPEND VIEW_UI_TEST_SOURCES ui/kestrin_view_test.cc ui/view_tools_test.cc ui/field_glass_dlg_test.cc)
