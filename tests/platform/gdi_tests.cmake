list(APPEND PLATFORM_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/gdi_dc_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/gdi_dib_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/gdi_objects_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/gdi_shape_stamp_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/gdi_text_test.cc)
list(APPEND PLATFORM_TEST_LIBS platform_gdi)
