list(APPEND VIEW_TEST_SOURCES
  overlay/network_overlay_test.cc
  overlay/overlay_pass_test.cc
  overlay/overlay_symbols_test.cc
  overlay/segment_drawing_test.cc
  overlay/town_layer_test.cc
)
