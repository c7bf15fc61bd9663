# Route drawing: markers, chronometer text, legs, hyperlink marks. The
# route engine's small test networks are shared with tests/route.
list(APPEND VIEW_TEST_SOURCES
  route_draw/route_draw_test.cc
  ../route/engine_route_fixture.cc
)
