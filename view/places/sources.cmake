# Go-to, position, point and map text dialogs: the name boxes of the go-to
# dialog come from the network's name operations.
list(APPEND VIEW_UI_SOURCES places/goto_dialog.cc places/small_dialogs.cc places/tool_window_place.cc)
list(APPEND VIEW_UI_LIBS netdb_ui)
