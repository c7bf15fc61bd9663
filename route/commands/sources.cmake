# The route topic of the document data object: route commands and their
# update rules (window code: they run the route dialogs and report windows).
list(APPEND ROUTE_UI_SOURCES
  commands/route_commands.cc
)
# The stop tools' placement is plain code.
list(APPEND ROUTE_ENGINE_SOURCES commands/route_stop_placer.cc)
