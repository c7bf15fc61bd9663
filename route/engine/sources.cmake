# Route engine: stops, parameters and settings files, label store, journeys.
list(APPEND ROUTE_ENGINE_SOURCES
  engine/doc_settings.cc
  engine/journey_archive.cc
  engine/label_store.cc
  engine/net_params.cc
  engine/route_params.cc
  engine/route_stop.cc
  engine/settings_text.cc
  engine/settings_warnings.cc
)
