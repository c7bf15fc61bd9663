list(APPEND PLATFORM_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ui_commands_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/ui_dialog_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/ui_draw_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/ui_hooks_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/ui_icons_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/ui_print_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/ui_print_target_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/ui_resources_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/ui_test_util.cc
  ${CMAKE_CURRENT_LIST_DIR}/ui_window_test.cc)
list(APPEND PLATFORM_TEST_LIBS platform_ui Qt6::Test Qt6::PrintSupport)
