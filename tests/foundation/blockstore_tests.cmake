list(APPEND FOUNDATION_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/blockstore_cache_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/blockstore_definition_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/blockstore_list_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/blockstore_record_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/blockstore_save_test.cc
)
