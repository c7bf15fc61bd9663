list(APPEND FOUNDATION_UI_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/ui_small_dialogs_test.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/ui_xcombo_box_test.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/ui_xcombo_list_test.cc
)
