list(APPEND VIEW_TEST_SOURCES
  overlay/network_overlay_test.cc
)
