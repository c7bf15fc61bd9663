list(APPEND PLATFORM_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ipc_conversation_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/ipc_program_test.cc)
list(APPEND PLATFORM_TEST_LIBS platform_ipc)
