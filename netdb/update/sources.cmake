list(APPEND NETDB_EXTRA_SOURCES update/update_file.cc)
