list(APPEND VIEW_TEST_SOURCES
  tools/ruler_test.cc
  tools/measure_tool_test.cc
)
