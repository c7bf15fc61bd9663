list(APPEND VIEW_TEST_SOURCES
  dispatch/tool_modes_test.cc
  dispatch/pick_radius_test.cc
  dispatch/tool_dispatcher_test.cc
)
list(APPEND VIEW_UI_TEST_SOURCES dispatch/object_choice_dlg_test.cc)
