# The map maker's production and image-editing commands of the map view.
list(APPEND VIEW_UI_SOURCES
  production/export_area_dlg.cc
  production/map_production.cc
)
