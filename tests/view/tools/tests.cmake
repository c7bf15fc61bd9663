list(APPEND VIEW_TEST_SOURCES
  tools/ruler_test.cc
  tools/measure_tool_test.cc
)
list(APPEND VIEW_UI_TEST_SOURCES tools/legend_dlg_test.cc)
