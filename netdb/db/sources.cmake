list(APPEND NETDB_EXTRA_SOURCES db/network_seed.cc)
