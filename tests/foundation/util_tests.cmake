list(APPEND FOUNDATION_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/util_compare_names_test.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/util_files_test.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/util_text_test.cc
)
