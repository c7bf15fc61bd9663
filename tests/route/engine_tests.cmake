list(APPEND ROUTE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/engine_doc_settings_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/engine_journey_archive_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/engine_label_store_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/engine_net_params_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/engine_route_params_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/engine_settings_text_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/engine_route_fixture.cc
  ${CMAKE_CURRENT_LIST_DIR}/engine_path_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/engine_stops_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/engine_compute_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/engine_search_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/engine_multinet_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/engine_real_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/engine_shortest_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/liechtenstein_net.cc
  ${CMAKE_CURRENT_LIST_DIR}/engine_statistics_test.cc
)
