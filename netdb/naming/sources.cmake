list(APPEND NETDB_EXTRA_SOURCES naming/element_names.cc naming/place_search.cc)
