list(APPEND FOUNDATION_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/listwnd_geometry_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/listwnd_export_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/listwnd_color_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/listwnd_view_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/listwnd_print_test.cc
)
