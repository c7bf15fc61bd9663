# The report windows' window-free parts: settings lists, the summary lists'
# columns and cell texts, and the itinerary table's geometry. Built into the
# plain route_engine library, so they are tested without a display.
list(APPEND ROUTE_ENGINE_SOURCES
  report_model/int_list.cc
  report_model/report_geometry.cc
  report_model/summary_columns.cc
)
