list(APPEND NETDB_EXTRA_SOURCES spatial/segment_info.cc spatial/nearest.cc spatial/spatial_cache.cc)
