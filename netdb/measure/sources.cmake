list(APPEND NETDB_EXTRA_SOURCES measure/measures.cc)
