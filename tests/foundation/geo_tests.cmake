list(APPEND FOUNDATION_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/geo_angle_text_test.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/geo_geometry_test.cc
)
