list(APPEND RASTERMAP_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/map_fixture.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/map_compensation_test.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/map_projection_test.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/map_set_test.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/map_tvc_test.cc
)
list(APPEND RASTERMAP_DRAW_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/map_draw_test.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/map_real_sets_test.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/map_vectors_test.cc
)
