# Route dialogs: parameters sheet, speed table, statistics.
tebin_add_test(route_dialog_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/dlg_route_params_test.cc
    ${CMAKE_CURRENT_SOURCE_DIR}/dlg_route_stats_test.cc
    ${CMAKE_CURRENT_SOURCE_DIR}/dlg_route_stops_test.cc
    ${CMAKE_CURRENT_SOURCE_DIR}/dlg_report_options_test.cc
  LIBS route_ui test_support Qt6::Test)
