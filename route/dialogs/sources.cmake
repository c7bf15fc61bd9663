# Route parameter, stop and statistics dialogs; journeys list and its flows;
# network options.
list(APPEND ROUTE_UI_SOURCES
  dialogs/route_params_dlg.cc
  dialogs/route_stats_dlg.cc
  dialogs/route_stops_dlg.cc
  dialogs/report_options_dlg.cc
  dialogs/report_print_dlg.cc
  dialogs/edit_route_params.cc
  dialogs/journey_list_dlg.cc
  dialogs/journey_flows.cc
  dialogs/net_options_dlg.cc
)
