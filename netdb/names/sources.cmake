list(APPEND NETDB_EXTRA_SOURCES
  names/name_lists.cc
  names/zone_survey.cc
  names/net_check.cc
  names/maintenance.cc
  names/maintenance_edits.cc
  names/name_normaliser.cc
)
