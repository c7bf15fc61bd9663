# Map production tools over a generated map set.
list(APPEND RASTERMAP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/production_tools_test.cc
)
