list(APPEND NETDB_EXTRA_SOURCES enumerate/mega_code.cc enumerate/net_enumerator.cc)
