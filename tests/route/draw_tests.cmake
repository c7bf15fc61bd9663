# The route layer's drawing: markers, chronometer text, legs, hyperlink marks.
tebin_add_test(route_draw_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/draw_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/engine_route_fixture.cc
  LIBS route_draw test_support test_network)
