list(APPEND FOUNDATION_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/arrays_paged_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/arrays_global_test.cc)
