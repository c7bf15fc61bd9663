# The sample map sets the build makes (tools/make_sample_set): they need the
# raster map-set code too, so they get an executable of their own.
tebin_add_test(sample_set_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sample_sets_test.cc
  LIBS netdb rastermap test_support)
# The sets are made by targets of tools/, defined after the tests.
add_dependencies(sample_set_tests samples)
