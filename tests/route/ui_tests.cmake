# The report windows' tests: a program of their own, as route_tests links
# only the engine.
tebin_add_test(route_ui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ui_itinerary_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/ui_export_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/ui_windows_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/engine_route_fixture.cc
    ${CMAKE_CURRENT_LIST_DIR}/commands_route_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/commands_journeys_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/liechtenstein_net.cc
  LIBS route_ui test_support test_network Qt6::Test)
