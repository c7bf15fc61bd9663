# Image codec tests (BM/RM/PM, GIF, TIFF); fixtures in tests/fixtures/images.
list(APPEND RASTERMAP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/image_corruption_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/image_dib_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/image_gif_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/image_tiff_test.cc
)
list(APPEND RASTERMAP_DRAW_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/image_draw_test.cc
)
