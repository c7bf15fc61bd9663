list(APPEND FOUNDATION_SOURCES
  conditions/condition_list.cc)
