# Itinerary report and route summary windows (window code).
list(APPEND ROUTE_UI_SOURCES
  ui/itinerary_table.cc
  ui/itinerary_export.cc
  ui/report_settings.cc
  ui/report_view.cc
  ui/report_frame.cc
  ui/owned_window.cc
  ui/summary_lists.cc
  ui/network_places.cc
)
