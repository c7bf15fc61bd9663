list(APPEND NETDB_EXTRA_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/names_lists_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/names_survey_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/names_check_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/names_maintenance_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/names_maintenance_edits_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/names_normaliser_test.cc
)
