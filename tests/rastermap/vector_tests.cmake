# Vector drawings: the file format (no Qt) and drawing them with CVectors.
list(APPEND RASTERMAP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/vector_drawing_test.cc
)
list(APPEND RASTERMAP_DRAW_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/vector_draw_test.cc
)
