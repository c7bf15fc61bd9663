list(APPEND RASTERMAP_SOURCES
  map/area_file.cc
  map/compensation.cc
  map/index_cache.cc
  map/map_drawing.cc
  map/map_production.cc
  map/map_records.cc
  map/projection.cc
  map/set_extents.cc
  map/tebin_map.cc
  map/tvc_tile.cc
  map/tvc_tools.cc
)
