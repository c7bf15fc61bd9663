# Window tests of the name boxes and the network check dialog.
tebin_add_test(netdb_ui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ui_name_combos_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/ui_net_check_dlg_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/ui_network_commands_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/../support/network/test_network.cc
  LIBS netdb_ui test_support Qt6::Test)
