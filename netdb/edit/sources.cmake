list(APPEND NETDB_EXTRA_SOURCES edit/edit_journal.cc edit/topology.cc edit/zone_transfer.cc edit/reposition.cc)
