# Route engine: stops, parameters and settings files, label store, journeys,
# the route object with its searches, solver, itinerary and reachability.
list(APPEND ROUTE_ENGINE_SOURCES
  engine/circuit_searches.cc
  engine/doc_settings.cc
  engine/journey_archive.cc
  engine/label_store.cc
  engine/net_params.cc
  engine/open_list.cc
  engine/path.cc
  engine/path_compute.cc
  engine/path_itinerary.cc
  engine/path_legs.cc
  engine/path_search.cc
  engine/reach_outlines.cc
  engine/reach_summary.cc
  engine/road_graph.cc
  engine/route_params.cc
  engine/route_statistics.cc
  engine/route_step.cc
  engine/route_stop.cc
  engine/scratch_env.cc
  engine/settings_text.cc
  engine/settings_warnings.cc
  engine/visit_order.cc
)
