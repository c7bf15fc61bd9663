# The report windows' window-free parts.
list(APPEND ROUTE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/report_model_test.cc
)
