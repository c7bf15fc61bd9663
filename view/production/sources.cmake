# The map maker's production and image-editing commands of the map view.
list(APPEND VIEW_UI_SOURCES
  production/calibration.cc
  production/compensation_ui.cc
  production/export_area_dlg.cc
  production/map_cutter.cc
  production/map_mover.cc
  production/map_production.cc
  production/tile_conversion.cc
)
